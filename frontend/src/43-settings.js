// ===========================================================================
// Business settings
//
// An in-page form (no modal) over state.settings: texts are stored trimmed,
// numbers through num, the logo from the file input or the reset box. The same
// page restores the demo document; the local account and sign-in live outside
// the document and stay as they are.
// ===========================================================================

// Text settings in form order: [label, member, input type, extra class].
const SETTINGS_TEXT_FIELDS = [
  ['হোটেল/রেস্টুরেন্টের নাম', 'businessName', 'text', ''],
  ['ট্যাগলাইন', 'tagline', 'text', ''],
  ['মালিকের নাম', 'owner', 'text', ''],
  ['ফোন', 'phone', 'text', ''],
  ['হোয়াটসঅ্যাপ', 'whatsapp', 'text', ''],
  ['ই-মেইল', 'email', 'email', ''],
  ['ওয়েবসাইট', 'website', 'text', ''],
  ['ট্রেড লাইসেন্স', 'tradeLicense', 'text', ''],
  ['VAT/BIN নম্বর', 'vatNo', 'text', ''],
  ['ঠিকানা', 'address', 'text', 'full'],
];
const SETTINGS_NUMBER_FIELDS = [
  ['Default Low Stock', 'lowStock'],
  ['VAT %', 'vatPercent'],
  ['Service Charge %', 'servicePercent'],
];

// --- Page --------------------------------------------------------------------

function settingsFieldsMarkup(s) {
  return SETTINGS_TEXT_FIELDS.map(([label, name, type, cls]) => field(label, name, s[name], type, cls)).join('')
    + SETTINGS_NUMBER_FIELDS.map(([label, name]) => field(label, name, s[name], 'number')).join('')
    + textareaField('বিলের নোট', 'invoiceNote', s.invoiceNote)
    + `<div class="field full"><label>রেস্টুরেন্টের লোগো</label>
        <input type="file" name="logoFile" accept="image/*">
        <label class="checkline"><input type="checkbox" name="resetLogo" value="1"> ডিফল্ট রেস্টুরেন্ট লোগো ব্যবহার করুন</label>
      </div>`;
}

function renderSettings(el) {
  const s = state.settings;
  el.innerHTML = `${documentSizeNotice()}<form id="settingsForm" class="card settings">
    <div class="settings-head">
      <div><h3>খাবার হোটেলের সেটিংস</h3><p class="muted">নাম, ঠিকানা, যোগাযোগ, লোগো, VAT/Service ও Low Stock পরিবর্তন করুন।</p></div>
      <img class="settings-logo-preview" src="${esc(resolvedLogo())}" alt="লোগো">
    </div>
    <div class="formgrid">
      ${settingsFieldsMarkup(s)}
      <div class="actionrow full">
        <button type="submit" class="primary">সেটিংস সংরক্ষণ</button>
        <button type="button" class="danger" id="resetBtn">ডেমো ডেটা রিসেট</button>
      </div>
    </div>
  </form>`;
  $('#settingsForm').addEventListener('submit', saveSettingsForm);
  bindButton('resetBtn', resetDemoData);
}

// --- Saving ----------------------------------------------------------------------

// The logo to store: a chosen file wins over the reset box; with neither the
// stored logo stays. Rejects (with a UserError for a file that is no image)
// before anything is changed.
async function chosenLogo(fd) {
  let logo = state.settings.logo == null ? '' : String(state.settings.logo);
  if (fd.get('resetLogo')) logo = '';
  const file = fd.get('logoFile');
  if (file && file.size > 0) logo = await imageToDataURL(file);
  return logo;
}

async function saveSettingsForm(ev) {
  ev.preventDefault();
  const fd = new FormData(ev.currentTarget);
  let logo;
  try {
    logo = await chosenLogo(fd);
  } catch (err) {
    alert(err instanceof UserError ? err.message : `লোগো ফাইলটি পড়া যায়নি: ${err && err.message}`);
    return;
  }
  const s = state.settings;
  for (const [, name] of SETTINGS_TEXT_FIELDS) s[name] = formText(fd, name).trim();
  s.invoiceNote = formText(fd, 'invoiceNote').trim();
  for (const [, name] of SETTINGS_NUMBER_FIELDS) s[name] = num(fd.get(name));
  s.logo = logo;
  await saveChanges('সেটিংস সংরক্ষণ হয়েছে', applySettings);
}

// --- Demo reset ------------------------------------------------------------------

async function resetDemoData() {
  if (!confirm('সব Local data মুছে ডেমো ডেটা ফেরত আনবেন?')) return;
  state = seed();
  await saveChanges('ডেমো ডেটা রিসেট হয়েছে', applySettings);
}

registerPage('settings', renderSettings);
