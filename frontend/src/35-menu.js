// ===========================================================================
// Food menu and recipe costing: one collection (menuItems), two pages, one
// dish form. Cost is typed by hand; recipes are free text and draw no stock.
// ===========================================================================

const MENU_CATEGORIES = ['ভাত', 'বিরিয়ানি', 'কারি', 'ভর্তা', 'ভাজি', 'গ্রিল', 'নাস্তা', 'মিষ্টি', 'পানীয়', 'অন্যান্য'];
const MENU_STATUSES = ['চালু', 'বন্ধ'];

function newMenuItem() {
  return {
    id: uid('MI'),
    code: proposedCode('FD-', state.menuItems, 3),
    name: '',
    category: 'ভাত',
    price: 0,
    cost: 0,
    status: 'চালু',
    photo: '',
    recipe: '',
    note: '',
  };
}

// --- Menu list -------------------------------------------------------------

function menuRow(m) {
  return `<tr>
    <td>${esc(m.code)}</td>
    <td>${esc(m.name)}</td>
    <td>${esc(m.category)}</td>
    <td>${money(m.price)}</td>
    <td>${money(m.cost)}</td>
    <td>${tag(m.status, m.status === 'চালু' ? 'ok' : 'bad')}</td>
    <td>${actionRow(editBtn('menuForm', 'menuItems', m.id), delBtn('menuItems', m.id))}</td>
  </tr>`;
}

function renderMenu(el) {
  setActions(actionBtn('addMenu', '+ খাবার যোগ'));
  bindButton('addMenu', () => menuForm());
  el.innerHTML = table(
    ['কোড', 'খাবার', 'ক্যাটাগরি', 'মূল্য', 'খরচ', 'স্ট্যাটাস', 'অ্যাকশন'],
    state.menuItems,
    menuRow,
  );
}

// --- Recipe / costing ------------------------------------------------------

function recipeRow(m) {
  return `<tr>
    <td>${esc(m.code)}</td>
    <td>${esc(m.name)}</td>
    <td>${esc(m.category)}</td>
    <td style="text-align:left;white-space:normal;min-width:220px">${esc(m.recipe) || '—'}</td>
    <td>${money(m.cost)}</td>
    <td>${money(m.price)}</td>
    <td>${money(num(m.price) - num(m.cost))}</td>
    <td>${actionRow(editBtn('menuForm', 'menuItems', m.id))}</td>
  </tr>`;
}

function renderRecipes(el) {
  setActions(actionBtn('addMenuFromRecipe', '+ নতুন রেসিপি/খাবার'));
  bindButton('addMenuFromRecipe', () => menuForm());
  el.innerHTML = `<div class="notice" style="margin-bottom:10px">প্রতিটি খাবারের রেসিপি/উপকরণ, আনুমানিক প্রস্তুত খরচ এবং বিক্রয় মূল্য একসাথে দেখুন।</div>`
    + table(
      ['কোড', 'খাবার', 'ক্যাটাগরি', 'রেসিপি/উপকরণ', 'কস্ট', 'বিক্রয়', 'মার্জিন', 'অ্যাকশন'],
      state.menuItems,
      recipeRow,
    );
}

// --- Dish form -------------------------------------------------------------

// The stored photo stays unless a new file is chosen. A chosen file is
// downscaled by imageToDataURL; a file that is no decodable image throws a
// UserError, which keeps the modal open and stores nothing.
async function chosenPhoto(data, storedPhoto) {
  const file = data.get('photoFile');
  if (file && typeof file === 'object' && file.size > 0) return imageToDataURL(file);
  return storedPhoto || '';
}

function menuForm(rec) {
  const base = rec || newMenuItem();
  const body = [
    field('কোড', 'code', base.code),
    field('খাবারের নাম', 'name', base.name),
    selectField('ক্যাটাগরি', 'category', MENU_CATEGORIES, base.category),
    selectField('স্ট্যাটাস', 'status', MENU_STATUSES, base.status),
    field('বিক্রয় মূল্য', 'price', base.price, 'number'),
    field('আনুমানিক খরচ', 'cost', base.cost, 'number'),
    textareaField('রেসিপি/উপকরণ', 'recipe', base.recipe),
    textareaField('নোট', 'note', base.note),
    '<div class="field full"><label>খাবারের ছবি</label><input name="photoFile" type="file" accept="image/*"></div>',
  ].join('');
  modal(rec ? 'খাবার এডিট' : 'নতুন খাবার', body, async (data) => {
    const photo = await chosenPhoto(data, base.photo);
    await upsert('menuItems', {
      ...base,
      code: formText(data, 'code').trim(),
      name: formText(data, 'name').trim(),
      category: formText(data, 'category'),
      status: formText(data, 'status'),
      price: num(data.get('price')),
      cost: num(data.get('cost')),
      photo,
      recipe: formText(data, 'recipe'),
      note: formText(data, 'note'),
    });
  });
}

registerPage('menu', renderMenu);
registerPage('recipes', renderRecipes);
