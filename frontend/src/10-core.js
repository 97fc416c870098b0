/* Vontrel Kelmora — restaurant management page script.
 * One classic script: the application core first (helpers, model and ledgers,
 * demo data and repair, storage, frame, toolkit, sign-in, offline mode), then
 * the working pages in their own sections, and the start-up steps last.
 * Globals here are reached by name from the pages and from inline handlers. */

/* ==========================================================================
 * Helpers: values, formats, ids, escaping, toast
 * ========================================================================== */

function $(selector) {
  return document.querySelector(selector);
}

function $$(selector) {
  return Array.from(document.querySelectorAll(selector));
}

// Loose number: missing, null, "", false and NaN count 0; numeric text gives
// its number; other text gives NaN (which money/qty show as 0).
function num(value) {
  if (value === undefined || value === null || value === '' || value === false) return 0;
  const n = Number(value);
  if (typeof value === 'number' && Number.isNaN(n)) return 0;
  return n;
}

function list(value) {
  return Array.isArray(value) ? value : [];
}

function isRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function sum(items, fn) {
  let total = 0;
  for (const item of list(items)) total += num(fn(item));
  return total;
}

function today() {
  return new Date().toISOString().slice(0, 10);
}

function uid(prefix) {
  const random = Math.random().toString(36).slice(2, 7).padEnd(5, '0');
  return `${prefix}-${Date.now().toString(36)}-${random}`;
}

// "FD-008", "টেবিল 06": a prefix and the count of records + 1, at least
// `width` digits; wider counts are written in full.
function proposedCode(prefix, records, width) {
  return prefix + String(list(records).length + 1).padStart(width, '0');
}

function nextInvoice(prefix, items) {
  return proposedCode(`${prefix}-`, items, 4);
}

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', "'": '&#39;', '"': '&quot;' };

function esc(value) {
  return String(value ?? '').replace(/[&<>'"]/g, (ch) => ESCAPES[ch]);
}

const NUMBER_FORMAT = new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 2 });
const DATE_FORMAT = new Intl.DateTimeFormat('bn-BD', { day: '2-digit', month: 'short', year: 'numeric' });

// Shown figures: NaN (a sum that met non-numeric text) shows as 0.
function shownNumber(value) {
  return NUMBER_FORMAT.format(num(num(value)));
}

function money(amount) {
  return `৳ ${shownNumber(amount)}`;
}

function qty(quantity) {
  return shownNumber(quantity);
}

// A stored date that is not a valid YYYY-MM-DD day shows as "—".
function fmtDate(value) {
  if (!value || typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return '—';
  const date = new Date(`${value}T00:00:00`);
  if (Number.isNaN(date.getTime())) return '—';
  return DATE_FORMAT.format(date);
}

function unitQty(quantity, unit) {
  return `${qty(quantity)} ${unit ?? ''}`.trim();
}

let toastTimer = null;

function toast(text) {
  const box = $('#toast');
  if (!box) return;
  box.textContent = text;
  box.classList.remove('hidden');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => box.classList.add('hidden'), 1800);
}

// A value as a JS string literal, escaped for a double-quoted HTML attribute,
// so that an id can only ever be a text argument of an inline handler.
function jsArg(value) {
  return esc(JSON.stringify(String(value ?? '')));
}

function tag(text, cls = '') {
  return `<span class="tag ${esc(cls)}">${esc(text)}</span>`;
}

/* ==========================================================================
 * Model: the state document and the ledger formulas
 * ========================================================================== */

const ARRAYS = [
  'menuItems', 'tables', 'reservations', 'ingredients', 'suppliers', 'customers',
  'purchases', 'orders', 'payments', 'losses', 'employees', 'expenses',
];

const ID_PREFIX = {
  menuItems: 'MI', tables: 'T', reservations: 'R', ingredients: 'IG', suppliers: 'SP', customers: 'C',
  purchases: 'PU', orders: 'O', payments: 'PAY', losses: 'L', employees: 'E', expenses: 'X',
};

const DONE = 'সম্পন্ন';
const CANCELLED = 'বাতিল';

// Running orders and today's open reservations: neither completed nor cancelled.
function isOpenStatus(record) {
  return record.status !== DONE && record.status !== CANCELLED;
}

function isRunningOrder(order) {
  return isOpenStatus(order);
}

function isSale(order) {
  return order.status !== CANCELLED;
}

// The records of one collection that are objects; anything else in the
// array is skipped by every figure.
function* recordsOf(key) {
  for (const record of list(state[key])) if (isRecord(record)) yield record;
}

// A difference term (total − paid) counts 0 when either value is missing.
function dueTerm(record) {
  return num(record.total - record.paid);
}

function ingredientStock(id) {
  let stock = 0;
  for (const ingredient of recordsOf('ingredients')) {
    if (ingredient.id === id) {
      stock = num(ingredient.openingStock);
      break;
    }
  }
  for (const purchase of recordsOf('purchases')) if (purchase.ingredientId === id) stock += num(purchase.qty);
  for (const loss of recordsOf('losses')) if (loss.ingredientId === id) stock -= num(loss.qty);
  return stock;
}

function customerDue(id) {
  let due = 0;
  for (const order of recordsOf('orders')) if (order.customerId === id) due += dueTerm(order);
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'customer' && payment.partyId === id) due -= num(payment.amount);
  }
  return due;
}

function supplierDue(id) {
  let due = 0;
  for (const purchase of recordsOf('purchases')) if (purchase.supplierId === id) due += dueTerm(purchase);
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'supplier' && payment.partyId === id) due -= num(payment.amount);
  }
  return due;
}

// One-pass versions for lists and summaries: Map id → figure, the same
// results as the single-id formulas above (also for ids that name no
// ingredient or party but occur in the movements). Look up with `?? 0`
// for an id that occurs nowhere.
function stockLevels() {
  const levels = new Map();
  for (const ingredient of recordsOf('ingredients')) {
    if (!levels.has(ingredient.id)) levels.set(ingredient.id, num(ingredient.openingStock));
  }
  for (const purchase of recordsOf('purchases')) {
    addTo(levels, purchase.ingredientId, num(purchase.qty));
  }
  for (const loss of recordsOf('losses')) {
    addTo(levels, loss.ingredientId, -num(loss.qty));
  }
  return levels;
}

function addTo(figures, key, delta) {
  figures.set(key, (figures.get(key) ?? 0) + delta);
}

function customerDues() {
  const dues = new Map();
  for (const order of recordsOf('orders')) addTo(dues, order.customerId, dueTerm(order));
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'customer') addTo(dues, payment.partyId, -num(payment.amount));
  }
  return dues;
}

function supplierDues() {
  const dues = new Map();
  for (const purchase of recordsOf('purchases')) addTo(dues, purchase.supplierId, dueTerm(purchase));
  for (const payment of recordsOf('payments')) {
    if (payment.type === 'supplier') addTo(dues, payment.partyId, -num(payment.amount));
  }
  return dues;
}

// Low-stock threshold of the status summary: the ingredient's own minimum,
// or the business default where that is 0 or empty.
function summaryThreshold(ingredient) {
  return num(ingredient.minStock) || num(state.settings && state.settings.lowStock);
}

/* ==========================================================================
 * Demo data and repair
 * ========================================================================== */

const DEFAULT_SETTINGS = Object.freeze({
  businessName: 'Vontrel Kelmora',
  tagline: 'খাবার হোটেল • রেস্টুরেন্ট • POS • কিচেন • হিসাব',
  address: 'বাড়ি ১২, রোড ৫, ধানমন্ডি, ঢাকা ১২০৫',
  owner: 'মোহাম্মদ রফিকুল ইসলাম',
  phone: '01819-456723',
  whatsapp: '01819-456723',
  email: '',
  website: 'https://vontrelsoft.com/kelmora',
  tradeLicense: '',
  vatNo: '',
  invoiceNote: 'আমাদের খাবার হোটেল ও রেস্টুরেন্টে আসার জন্য ধন্যবাদ। আবার আসবেন।',
  logo: '',
  lowStock: 10,
  vatPercent: 0,
  servicePercent: 0,
});

const DEMO_PARTIES = {
  regular: { name: 'তানভীর আহমেদ', phone: '01912-345670', address: 'ধানমন্ডি, ঢাকা' },
  firm: { name: 'রহমান ট্রেডার্স', phone: '01715-678901', address: 'কারওয়ান বাজার, ঢাকা' },
  guest: { name: 'সাবরিনা হোসেন', phone: '01613-224466' },
  foodSupplier: { name: 'হক ফুড সাপ্লাই', phone: '01711-902345', address: 'কারওয়ান বাজার, ঢাকা' },
  meatShop: { name: 'মদিনা মিট শপ', phone: '01556-781234', address: 'কারওয়ান বাজার, ঢাকা' },
  chef: { name: 'আব্দুল করিম', phone: '01822-113344' },
  waiter: { name: 'রাকিব হাসান', phone: '01533-667788' },
};

function seed() {
  const p = DEMO_PARTIES;
  const menu = (id, code, name, category, price, cost, recipe, note) => ({
    id, code, name, category, price, cost, status: 'চালু', photo: '', recipe, note,
  });
  const table = (id, name, area, seats, status) => ({ id, name, area, seats, status, note: '' });
  const ingredient = (id, code, name, category, unit, openingStock, minStock, purchasePrice) => ({
    id, code, name, category, unit, openingStock, minStock, purchasePrice, note: '',
  });
  return {
    version: 1,
    settings: { ...DEFAULT_SETTINGS },
    menuItems: [
      menu('MI-1', 'FD-001', 'কাচ্চি বিরিয়ানি', 'বিরিয়ানি', 280, 190, 'বাসমতি চাল, গরুর মাংস, আলু, মসলা', '১ প্লেট'),
      menu('MI-2', 'FD-002', 'চিকেন বিরিয়ানি', 'বিরিয়ানি', 220, 145, 'চাল, মুরগি, আলু, মসলা', '১ প্লেট'),
      menu('MI-3', 'FD-003', 'গরুর ভুনা', 'কারি', 180, 118, 'গরুর মাংস, পেঁয়াজ, মসলা', '১ বাটি'),
      menu('MI-4', 'FD-004', 'সাদা ভাত', 'ভাত', 40, 18, 'চাল', '১ প্লেট'),
      menu('MI-5', 'FD-005', 'ডাল', 'কারি', 35, 16, 'মসুর ডাল, মসলা', '১ বাটি'),
      menu('MI-6', 'FD-006', 'চিকেন গ্রিল', 'গ্রিল', 260, 175, 'মুরগি, সস, মসলা', '১ পিস'),
      menu('MI-7', 'DR-001', 'মিনারেল ওয়াটার', 'পানীয়', 25, 18, '', '৫০০ মি.লি.'),
    ],
    tables: [
      table('T-1', 'টেবিল ০১', 'ফ্যামিলি হল', 4, 'খালি'),
      table('T-2', 'টেবিল ০২', 'ফ্যামিলি হল', 4, 'ব্যস্ত'),
      table('T-3', 'টেবিল ০৩', 'সাধারণ হল', 6, 'খালি'),
      table('T-4', 'টেবিল ০৪', 'সাধারণ হল', 4, 'রিজার্ভ'),
      table('T-5', 'টেবিল ০৫', 'কেবিন', 6, 'খালি'),
    ],
    reservations: [
      {
        id: 'R-1', code: 'RSV-0001', date: '2026-09-26', time: '19:30', tableId: 'T-4', table: 'টেবিল ০৪',
        customerId: 'C-1', customer: p.regular.name, phone: p.regular.phone, guests: 4,
        occasion: 'ফ্যামিলি ডিনার', advance: 500, status: 'নিশ্চিত', note: 'জানালার পাশের টেবিল',
      },
      {
        id: 'R-2', code: 'RSV-0002', date: '2026-09-27', time: '20:00', tableId: 'T-5', table: 'টেবিল ০৫',
        customerId: '', customer: p.guest.name, phone: p.guest.phone, guests: 6,
        occasion: 'জন্মদিন', advance: 1000, status: 'নিশ্চিত', note: 'কেবিন',
      },
    ],
    ingredients: [
      ingredient('IG-1', 'ST-001', 'বাসমতি চাল', 'চাল', 'কেজি', 55, 15, 145),
      ingredient('IG-2', 'ST-002', 'গরুর মাংস', 'মাংস', 'কেজি', 32, 10, 780),
      ingredient('IG-3', 'ST-003', 'মুরগির মাংস', 'মাংস', 'কেজি', 28, 8, 245),
      ingredient('IG-4', 'ST-004', 'মসুর ডাল', 'ডাল', 'কেজি', 18, 5, 135),
      ingredient('IG-5', 'ST-005', 'সয়াবিন তেল', 'তেল', 'লিটার', 24, 8, 178),
      ingredient('IG-6', 'ST-006', 'পেঁয়াজ', 'সবজি', 'কেজি', 40, 12, 68),
    ],
    suppliers: [
      { id: 'SP-1', ...p.foodSupplier, type: 'চাল ও মসলা', note: '' },
      { id: 'SP-2', ...p.meatShop, type: 'মাংস', note: '' },
    ],
    customers: [
      { id: 'C-1', ...p.regular, note: 'নিয়মিত ক্রেতা' },
      { id: 'C-2', ...p.firm, note: 'কর্পোরেট অর্ডার' },
    ],
    purchases: [
      {
        id: 'PU-1', invoice: 'KMP-0001', date: '2026-09-24', ingredientId: 'IG-1', ingredient: 'বাসমতি চাল',
        supplierId: 'SP-1', supplier: p.foodSupplier.name, qty: 30, unit: 'কেজি', rate: 145, total: 4350, paid: 3000, note: '',
      },
      {
        id: 'PU-2', invoice: 'KMP-0002', date: '2026-09-25', ingredientId: 'IG-2', ingredient: 'গরুর মাংস',
        supplierId: 'SP-2', supplier: p.meatShop.name, qty: 18, unit: 'কেজি', rate: 780, total: 14040, paid: 10000, note: '',
      },
    ],
    orders: [
      {
        id: 'O-1', invoice: 'KMS-0001', date: '2026-09-26', time: '12:35', type: 'ডাইন-ইন',
        tableId: 'T-2', table: 'টেবিল ০২', customerId: 'C-1', customer: p.regular.name,
        waiterId: 'E-2', waiter: p.waiter.name, guests: 2,
        items: [
          { menuId: 'MI-1', name: 'কাচ্চি বিরিয়ানি', qty: 2, rate: 280 },
          { menuId: 'MI-7', name: 'মিনারেল ওয়াটার', qty: 2, rate: 25 },
        ],
        subtotal: 610, discount: 10, vat: 0, service: 0, total: 600, paid: 600, status: 'রান্না চলছে', note: 'ঝাল কম',
      },
      {
        id: 'O-2', invoice: 'KMS-0002', date: '2026-09-26', time: '13:10', type: 'পার্সেল',
        tableId: '', table: '', customerId: 'C-2', customer: p.firm.name,
        waiterId: '', waiter: '', guests: 1,
        items: [{ menuId: 'MI-2', name: 'চিকেন বিরিয়ানি', qty: 5, rate: 220 }],
        subtotal: 1100, discount: 50, vat: 0, service: 0, total: 1050, paid: 700, status: 'নতুন', note: 'প্যাকেট আলাদা',
      },
    ],
    payments: [
      {
        id: 'PAY-1', date: '2026-09-26', type: 'customer', partyId: 'C-2', party: p.firm.name,
        amount: 200, method: 'ক্যাশ', note: 'বাকি আদায়',
      },
    ],
    losses: [
      {
        id: 'L-1', date: '2026-09-25', ingredientId: 'IG-6', ingredient: 'পেঁয়াজ', type: 'নষ্ট',
        qty: 2, unit: 'কেজি', note: 'পচে গেছে',
      },
    ],
    employees: [
      {
        id: 'E-1', code: 'EMP-001', name: p.chef.name, role: 'শেফ', phone: p.chef.phone,
        salary: 22000, joinDate: '2025-06-01', status: 'চালু', note: 'কিচেন',
      },
      {
        id: 'E-2', code: 'EMP-002', name: p.waiter.name, role: 'ওয়েটার', phone: p.waiter.phone,
        salary: 15000, joinDate: '2025-11-12', status: 'চালু', note: 'ফ্যামিলি হল',
      },
    ],
    expenses: [
      { id: 'X-1', date: '2026-09-25', category: 'গ্যাস', title: 'এলপিজি সিলিন্ডার', amount: 1600, note: '' },
      { id: 'X-2', date: '2026-09-25', category: 'বিদ্যুৎ', title: 'দৈনিক আনুষঙ্গিক', amount: 650, note: '' },
    ],
  };
}

// Repairs the top level of `state` in place: version 1, every setting, the
// twelve collections as arrays. Records themselves are not examined.
function normalize() {
  const fresh = seed();
  if (!isRecord(state)) state = fresh;
  state.version = 1;
  const settings = { ...fresh.settings };
  if (isRecord(state.settings)) {
    for (const [key, value] of Object.entries(state.settings)) if (value !== undefined) settings[key] = value;
  }
  state.settings = settings;
  for (const key of ARRAYS) {
    if (!Array.isArray(state[key])) state[key] = [];
  }
}

// A stored or restored value counts as a document when it is an object
// with a settings member that is not null, false, 0 or "".
function looksLikeDocument(value) {
  return isRecord(value) && Boolean(value.settings);
}

let state = seed();

/* ==========================================================================
 * Storage: launcher endpoint (desktop) or IndexedDB (browser), backup, restore
 * ========================================================================== */

const IS_DESKTOP = location.protocol === 'http:' && (location.hostname === '127.0.0.1' || location.hostname === 'localhost');
const DB_NAME = 'VontrelKelmoraDB';
const DB_STORE = 'app';
const DB_KEY = 'state';
const DOCUMENT_LIMIT_BYTES = 20971520;
const SAVE_FAILED_TEXT = 'সংরক্ষণ করা যায়নি — পরিবর্তনগুলো এই উইন্ডোতে আছে, কিন্তু এখনও সংরক্ষিত হয়নি। উইন্ডো বন্ধ করবেন না।';
const TOO_LARGE_TEXT = 'ডেটার আকার ২০ MiB সীমা ছাড়িয়ে গেছে — কিছু ছবি বা লোগো ছোট করুন বা সরিয়ে দিন।';

let storageMode = 'Browser Local Database';

async function api(path, opt = {}) {
  const response = await fetch(path, { cache: 'no-store', ...opt });
  if (!response.ok) throw new Error(`Local app service error ${response.status}`);
  const text = await response.text();
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

function storageRead() {
  return IS_DESKTOP ? api('/api/state') : webLoad();
}

function openDB() {
  return new Promise((resolve, reject) => {
    if (!window.indexedDB) {
      reject(new Error('IndexedDB unavailable'));
      return;
    }
    const request = indexedDB.open(DB_NAME, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(DB_STORE)) request.result.createObjectStore(DB_STORE);
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

async function webLoad() {
  try {
    const db = await openDB();
    try {
      return await new Promise((resolve, reject) => {
        const request = db.transaction(DB_STORE, 'readonly').objectStore(DB_STORE).get(DB_KEY);
        request.onsuccess = () => resolve(request.result ?? null);
        request.onerror = () => reject(request.error);
      });
    } finally {
      db.close();
    }
  } catch {
    return null;
  }
}

async function webSave(value) {
  const db = await openDB();
  try {
    await new Promise((resolve, reject) => {
      const tx = db.transaction(DB_STORE, 'readwrite');
      tx.objectStore(DB_STORE).put(value, DB_KEY);
      tx.oncomplete = () => resolve();
      tx.onerror = () => reject(tx.error);
      tx.onabort = () => reject(tx.error || new Error('IndexedDB transaction aborted'));
    });
  } finally {
    db.close();
  }
  return true;
}

// Save bookkeeping: a failed save keeps a banner up until a later save
// succeeds, and closing the window asks first while a change is unsaved.
let saveCounter = 0;
let savesInFlight = 0;
let lastFailedSave = 0;
let lastGoodSave = 0;

function hasUnsavedChanges() {
  return savesInFlight > 0 || lastFailedSave > lastGoodSave;
}

function showSaveAlert(reason) {
  const box = $('#saveAlert');
  if (!box) return;
  box.textContent = reason ? `${SAVE_FAILED_TEXT} ${reason}` : SAVE_FAILED_TEXT;
  box.classList.remove('hidden');
}

function hideSaveAlert() {
  const box = $('#saveAlert');
  if (box) box.classList.add('hidden');
}

function saveFailureReason(body) {
  if (body && body.length * 3 > DOCUMENT_LIMIT_BYTES && new Blob([body]).size > DOCUMENT_LIMIT_BYTES) return TOO_LARGE_TEXT;
  return '';
}

async function persist() {
  normalize();
  const saveNo = ++saveCounter;
  savesInFlight += 1;
  let body = null;
  try {
    if (IS_DESKTOP) {
      storageMode = 'PC Local Database';
      body = JSON.stringify(state);
      await api('/api/state', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body });
    } else {
      storageMode = 'Browser Local Database';
      await webSave(state);
    }
  } catch (err) {
    lastFailedSave = Math.max(lastFailedSave, saveNo);
    if (lastFailedSave > lastGoodSave) showSaveAlert(saveFailureReason(body));
    throw err;
  } finally {
    savesInFlight -= 1;
  }
  lastGoodSave = Math.max(lastGoodSave, saveNo);
  if (lastGoodSave >= lastFailedSave) hideSaveAlert();
  updateStatusUI();
}

function warnBeforeUnload(event) {
  if (!hasUnsavedChanges()) return;
  event.preventDefault();
  event.returnValue = '';
}

function backup() {
  const text = JSON.stringify(state, null, 2);
  const url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = `kelmora-backup-${today()}.json`;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
  toast('ব্যাকআপ ডাউনলোড হয়েছে');
}

// A backup is accepted when it is a document whose collections, where
// present, are arrays of records.
function isRestorableDocument(value) {
  if (!looksLikeDocument(value)) return false;
  return ARRAYS.every((key) => value[key] === undefined || (Array.isArray(value[key]) && value[key].every(isRecord)));
}

async function restoreFromFile(file) {
  let parsed;
  try {
    parsed = JSON.parse(await file.text());
  } catch {
    parsed = undefined;
  }
  if (!isRestorableDocument(parsed)) {
    alert('সঠিক backup JSON নয়');
    return false;
  }
  state = parsed;
  normalize();
  try {
    await persist();
  } catch {
    alert('সঠিক backup JSON নয়');
    return false;
  }
  applySettings();
  renderPage();
  toast('রিস্টোর সম্পন্ন');
  return true;
}

function onRestoreChosen(event) {
  const file = event.target.files && event.target.files[0];
  if (file) restoreFromFile(file);
}

// Browser mode: ask the browser not to evict the restaurant's data.
function requestPersistentStorage() {
  if (navigator.storage && typeof navigator.storage.persist === 'function') {
    navigator.storage.persist().catch(() => {});
  }
}

/* ==========================================================================
 * Frame: registry, navigation, titles, language, clock, heartbeat, summary
 * ========================================================================== */

const DEFAULT_LOGO = 'brand-logo.webp';
const DEFAULT_NAME = 'Vontrel Kelmora';
const TAGLINE_FALLBACK = 'খাবার হোটেল • POS • কিচেন • হিসাব';

const MENUS = [
  ['dashboard', '⌂', 'ড্যাশবোর্ড'],
  ['menu', '☷', 'খাবার মেনু'],
  ['recipes', '▧', 'রেসিপি/কস্টিং'],
  ['tables', '▦', 'টেবিল/সিট'],
  ['reservations', '◷', 'টেবিল রিজার্ভেশন'],
  ['orders', '🧾', 'অর্ডার/POS'],
  ['kitchen', '♨', 'কিচেন কিউ'],
  ['stock', '▤', 'কাঁচামাল স্টক'],
  ['purchases', '⇩', 'ক্রয়'],
  ['customers', '♙', 'ক্রেতা'],
  ['suppliers', '♜', 'সাপ্লায়ার'],
  ['payments', '⇄', 'বাকি/পেমেন্ট'],
  ['losses', '✕', 'নষ্ট/ওয়েস্ট'],
  ['employees', '♟', 'কর্মচারী'],
  ['expenses', '▥', 'খরচ'],
  ['reports', '◫', 'রিপোর্ট'],
  ['settings', '⚙', 'সেটিংস'],
];

const EN = {
  dashboard: 'Dashboard', menu: 'Food Menu', recipes: 'Recipe / Costing', tables: 'Tables / Seats',
  reservations: 'Table Reservations', orders: 'Orders / POS', kitchen: 'Kitchen Queue', stock: 'Ingredient Stock',
  purchases: 'Purchases', customers: 'Customers', suppliers: 'Suppliers', payments: 'Payments',
  losses: 'Waste / Loss', employees: 'Employees', expenses: 'Expenses', reports: 'Reports', settings: 'Settings',
};

const PAGE_RENDERERS = new Map();
const QUICK_ACTIONS = new Map();

let current = 'dashboard';
let lang = 'bn';
const sidebar = document.querySelector('#sidebar');

// Page sections call these at script load.
function registerPage(id, renderFn) {
  PAGE_RENDERERS.set(id, renderFn);
}

function registerQuickAction(key, fn) {
  QUICK_ACTIONS.set(key, fn);
}

function runQuickAction(key) {
  const action = QUICK_ACTIONS.get(key);
  if (action) setTimeout(action, 0);
}

function pageLabel(id) {
  const row = MENUS.find((menu) => menu[0] === id);
  if (!row) return id;
  return lang === 'bn' ? row[2] : EN[id] || id;
}

function renderNav() {
  if (!sidebar) return;
  const buttons = MENUS.map(([id, icon]) => `<button type="button" class="navbtn${id === current ? ' active' : ''}" data-page="${esc(id)}"><span>${icon}</span><span>${esc(pageLabel(id))}</span></button>`).join('');
  sidebar.innerHTML = `${buttons}<div class="side-note"><b>🔒 Local Data Only</b><br>রেস্টুরেন্টের সব হিসাব শুধু এই ডিভাইসেই থাকে, কোনো সার্ভারে যায় না।</div>`;
  for (const element of $$('[data-page]')) element.onclick = () => openPage(element.dataset.page);
}

function businessTitleName() {
  return state.settings.businessName || DEFAULT_NAME;
}

function openPage(page) {
  current = page;
  renderNav();
  const title = pageLabel(page);
  const pageTitle = $('#pageTitle');
  if (pageTitle) pageTitle.textContent = title;
  const windowTitle = $('#windowTitle');
  if (windowTitle) windowTitle.textContent = `${businessTitleName()} — ${title}`;
  renderPage();
}

function renderPage() {
  updateStatusUI();
  setActions('');
  forgetLazyLists();
  const content = $('#content');
  if (!content) return;
  const render = PAGE_RENDERERS.get(current) || PAGE_RENDERERS.get('dashboard');
  if (render) render(content);
  else content.innerHTML = '';
}

function setLanguage(next) {
  lang = next;
  $('#bnBtn')?.classList.toggle('active', next === 'bn');
  $('#enBtn')?.classList.toggle('active', next === 'en');
  openPage(current);
}

// The figures of the status summary and the footer, one pass over each
// collection.
function statusFigures() {
  const day = today();
  const figures = { todayOrders: 0, running: 0, busyTables: 0, tables: 0, todayReservations: 0, low: 0, sales: 0, expenses: 0, totalStock: 0 };
  for (const order of recordsOf('orders')) {
    if (order.date === day) figures.todayOrders += 1;
    if (isRunningOrder(order)) figures.running += 1;
    if (isSale(order)) figures.sales += num(order.total);
  }
  for (const table of list(state.tables)) {
    figures.tables += 1;
    if (isRecord(table) && table.status === 'ব্যস্ত') figures.busyTables += 1;
  }
  for (const reservation of recordsOf('reservations')) {
    if (reservation.date === day && isOpenStatus(reservation)) figures.todayReservations += 1;
  }
  const levels = stockLevels();
  for (const ingredient of recordsOf('ingredients')) {
    const stock = levels.get(ingredient.id) ?? 0;
    figures.totalStock += stock;
    if (stock <= summaryThreshold(ingredient)) figures.low += 1;
  }
  for (const expense of recordsOf('expenses')) figures.expenses += num(expense.amount);
  return figures;
}

function summaryLine(label, value, color) {
  const style = color ? ` style="color:${color}"` : '';
  return `<div class="info-line"><span class="muted">${label}</span><b${style}>${esc(value)}</b></div>`;
}

function updateStatusUI() {
  const f = statusFigures();
  const summary = $('#rightSummary');
  if (summary) {
    summary.innerHTML = [
      summaryLine('আজকের অর্ডার', f.todayOrders),
      summaryLine('চলমান অর্ডার', f.running, 'var(--gold)'),
      summaryLine('ব্যস্ত টেবিল', `${f.busyTables}/${f.tables}`),
      summaryLine('আজকের রিজার্ভেশন', f.todayReservations),
      summaryLine('Low Stock', f.low, 'var(--red)'),
      summaryLine('মোট বিক্রয়', money(f.sales)),
      summaryLine('খরচ', money(f.expenses)),
    ].join('');
  }
  const footer = $('#footerState');
  if (footer) footer.textContent = `${storageMode} • ${qty(f.totalStock)} কাঁচামাল স্টক`;
  const note = $('#storageNote');
  if (note) {
    const where = IS_DESKTOP
      ? 'অর্ডার, কিচেন, স্টক ও হিসাব এই PC-র Local AppData-তে থাকে।'
      : 'অর্ডার, কিচেন, স্টক ও হিসাব এই ব্রাউজারের IndexedDB-তে থাকে।';
    note.innerHTML = `<b>🔒 Local Data Only</b><br>${where}<br><br><b>Server business data: NONE</b>`;
  }
}

function resolvedLogo() {
  return state.settings.logo || DEFAULT_LOGO;
}

function setText(selector, text) {
  const element = $(selector);
  if (element) element.textContent = text;
}

function applySettings() {
  const s = state.settings;
  const tagline = s.tagline || TAGLINE_FALLBACK;
  setText('#brandName', s.businessName ?? '');
  setText('#brandTagline', tagline);
  setText('#profilePhone', s.phone || '—');
  setText('#profilePlace', s.address || '—');
  setText('#profileOwner', s.owner ? `মালিক: ${s.owner}` : 'ব্যবসার মালিক');
  const logo = resolvedLogo();
  for (const id of ['brandLogo', 'profileLogo', 'mobileAuthLogo']) {
    const image = document.getElementById(id);
    if (image) image.src = logo;
  }
  const authLogo = $('#authLogo');
  if (authLogo) authLogo.src = 'login-restaurant.webp';
  setText('#authBusinessName', s.businessName ?? '');
  setText('#authBusinessTagline', tagline);
  document.title = `${businessTitleName()} — খাবার হোটেল ও রেস্টুরেন্ট ম্যানেজমেন্ট`;
}

let clockTimer = null;

function startClock() {
  if (clockTimer) return;
  clockTimer = setInterval(() => {
    setText('#clock', new Date().toLocaleTimeString('bn-BD', { hour: '2-digit', minute: '2-digit', second: '2-digit' }));
  }, 1000);
}

let heartbeatTimer = null;

function sendHeartbeat() {
  fetch('/api/heartbeat', { method: 'POST', cache: 'no-store', keepalive: true }).catch(() => {});
}

function startHeartbeat() {
  if (!IS_DESKTOP || heartbeatTimer) return;
  sendHeartbeat();
  heartbeatTimer = setInterval(sendHeartbeat, 5000);
}

startHeartbeat();

/* ==========================================================================
 * Toolkit: fields, lists, buttons, the modal form, saving, records, files
 * ========================================================================== */

// An error whose message is meant for the user (shown by the modal).
class UserError extends Error {
  constructor(message) {
    super(message);
    this.name = 'UserError';
  }
}

// Text of a submitted form field; a field missing from the form gives "".
function formText(data, name) {
  const value = data.get(name);
  return value == null ? '' : String(value);
}

function field(label, name, value = '', type = 'text', cls = '') {
  const step = type === 'number' ? ' step="any"' : '';
  return `<div class="field ${esc(cls)}"><label>${label}</label><input name="${esc(name)}" type="${esc(type)}"${step} value="${esc(value)}"></div>`;
}

function textareaField(label, name, value = '', cls = 'full') {
  return `<div class="field ${esc(cls)}"><label>${label}</label><textarea name="${esc(name)}">${esc(value)}</textarea></div>`;
}

function selectField(label, name, options, value = '', cls = '') {
  const wanted = String(value ?? '');
  const items = list(options).map((entry) => {
    const [optionValue, optionLabel] = Array.isArray(entry) ? entry : [entry, entry];
    const selected = String(optionValue ?? '') === wanted ? ' selected' : '';
    return `<option value="${esc(optionValue)}"${selected}>${esc(optionLabel)}</option>`;
  }).join('');
  return `<div class="field ${esc(cls)}"><label>${label}</label><select name="${esc(name)}">${items}</select></div>`;
}

function empty(text = 'কোন তথ্য নেই') {
  return `<div class="empty">${text}</div>`;
}

function stat(label, value, sub = '', color = 'var(--purple)') {
  return `<div class="card stat"><div class="label">${label}</div><div class="value" style="color:${color}">${value}</div><div class="sub">${sub}</div></div>`;
}

// Long lists are drawn a page at a time; "আরও দেখুন" appends the next page.
const LIST_PAGE_SIZE = 200;
const lazyLists = new Map();
let lazyListCounter = 0;

function forgetLazyLists() {
  lazyLists.clear();
}

function safeRow(rowFn, record, columns) {
  try {
    return rowFn(record);
  } catch (err) {
    console.warn('row not drawn', err);
    return `<tr><td colspan="${columns}" class="muted">এই রেকর্ডটি দেখানো যাচ্ছে না</td></tr>`;
  }
}

function drawRows(entry) {
  const end = Math.min(entry.rows.length, entry.shown + LIST_PAGE_SIZE);
  let html = '';
  for (let i = entry.shown; i < end; i += 1) html += safeRow(entry.rowFn, entry.rows[i], entry.columns);
  entry.shown = end;
  return html;
}

function table(headers, rows, rowFn) {
  const head = `<thead><tr>${list(headers).map((h) => `<th>${h}</th>`).join('')}</tr></thead>`;
  if (typeof rowFn !== 'function') {
    const body = Array.isArray(rows) ? rows.join('') : (rows ?? '');
    return `<div class="tablewrap"><table>${head}<tbody>${body}</tbody></table></div>`;
  }
  const entry = { rows: list(rows).slice(), rowFn, shown: 0, columns: list(headers).length || 1 };
  const body = drawRows(entry);
  if (entry.shown >= entry.rows.length) return `<div class="tablewrap"><table>${head}<tbody>${body}</tbody></table></div>`;
  const id = `L${++lazyListCounter}`;
  lazyLists.set(id, entry);
  return `<div class="tablewrap" data-list="${id}"><table>${head}<tbody>${body}</tbody></table>`
    + `<button type="button" class="secondary more" onclick="showMoreRows(this)">আরও দেখুন</button></div>`;
}

function showMoreRows(button) {
  const wrap = button.closest('[data-list]');
  const entry = wrap && lazyLists.get(wrap.dataset.list);
  if (!entry) {
    button.remove();
    return;
  }
  wrap.querySelector('tbody').insertAdjacentHTML('beforeend', drawRows(entry));
  if (entry.shown >= entry.rows.length) {
    button.remove();
    lazyLists.delete(wrap.dataset.list);
  }
}

function setActions(html) {
  const box = $('#pageActions');
  if (box) box.innerHTML = html || '';
}

function actionBtn(id, label, cls = 'primary') {
  return `<button type="button" class="${esc(cls)}" id="${esc(id)}">${label}</button>`;
}

function bindButton(id, fn) {
  const element = document.getElementById(id);
  if (element) element.onclick = fn;
}

function findRecord(key, id) {
  return list(state[key]).find((record) => isRecord(record) && record.id === id);
}

function editBtn(formFnName, key, id, leadArg) {
  const lead = leadArg === undefined ? '' : `${jsArg(leadArg)},`;
  return `<button type="button" class="secondary" onclick="${formFnName}(${lead}findRecord(${jsArg(key)},${jsArg(id)}))">এডিট</button>`;
}

function delBtn(key, id) {
  return `<button type="button" class="danger" onclick="del(${jsArg(key)},${jsArg(id)})">ডিলিট</button>`;
}

function callBtn(label, cls, fnName, ...args) {
  return `<button type="button" class="${esc(cls)}" onclick="${fnName}(${args.map(jsArg).join(',')})">${label}</button>`;
}

function actionRow(...buttons) {
  return `<div class="actionrow">${buttons.join('')}</div>`;
}

function hideModal() {
  $('#modal')?.classList.add('hidden');
}

function modal(title, body, onSave) {
  setText('#modalTitle', title);
  $('#modalBody').innerHTML = `<div class="formgrid">${body}</div>`;
  $('#modal').classList.remove('hidden');
  $('#modalForm').onsubmit = async (event) => {
    event.preventDefault();
    try {
      await onSave(new FormData(event.target));
    } catch (err) {
      if (err instanceof UserError) alert(err.message);
      else console.warn('form not saved', err);
      return;
    }
    hideModal();
    await saveChanges('সংরক্ষণ হয়েছে');
  };
}

// Saves the whole document; on success runs afterSave, redraws and shows the
// toast. A failed save leaves the banner up and returns false.
async function saveChanges(toastText, afterSave) {
  try {
    await persist();
  } catch {
    return false;
  }
  if (afterSave) afterSave();
  renderPage();
  toast(toastText);
  return true;
}

function upsert(key, record) {
  if (!Array.isArray(state[key])) state[key] = [];
  const records = state[key];
  const at = records.findIndex((old) => isRecord(old) && old.id === record.id);
  if (at >= 0) records[at] = record;
  else records.unshift(record);
  return Promise.resolve(record);
}

async function del(key, id) {
  if (!confirm('তথ্যটি ডিলিট করবেন?')) return false;
  if (key === 'orders') {
    const order = findRecord('orders', id);
    const table = order && findRecord('tables', order.tableId);
    if (table) table.status = 'খালি';
  }
  state[key] = list(state[key]).filter((record) => !(isRecord(record) && record.id === id));
  return saveChanges('ডিলিট হয়েছে');
}

function fileToDataURL(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

const IMAGE_MAX_SIDE = 1024;
const IMAGE_KEEP_BYTES = 300 * 1024;
const IMAGE_TARGET_BYTES = 150 * 1024;
const IMAGE_UNREADABLE = 'ছবিটি খোলা যায়নি — JPEG, PNG বা WebP ছবি বেছে নিন।';

function decodeImage(file) {
  return new Promise((resolve, reject) => {
    const url = URL.createObjectURL(file);
    const image = new Image();
    image.onload = () => {
      URL.revokeObjectURL(url);
      resolve(image);
    };
    image.onerror = () => {
      URL.revokeObjectURL(url);
      reject(new UserError(IMAGE_UNREADABLE));
    };
    image.src = url;
  });
}

function dataUrlBytes(url) {
  return Math.floor((url.length - url.indexOf(',') - 1) * 3 / 4);
}

// Photos and logos are stored inside the document, so large pictures are
// redrawn to at most 1024 px and re-encoded (WebP, JPEG where WebP is not
// available) before they are kept.
async function imageToDataURL(file) {
  if (!file) throw new UserError(IMAGE_UNREADABLE);
  const image = await decodeImage(file);
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const longer = Math.max(width, height);
  if (longer <= IMAGE_MAX_SIDE && file.size <= IMAGE_KEEP_BYTES) return fileToDataURL(file);
  if (!longer) throw new UserError(IMAGE_UNREADABLE);
  let scale = Math.min(1, IMAGE_MAX_SIDE / longer);
  let result = '';
  // Lower the quality first; a picture that still exceeds the aim is drawn
  // smaller (not below 256 px) so that it never dominates the document.
  for (;;) {
    result = encodePicture(image, Math.max(1, Math.round(width * scale)), Math.max(1, Math.round(height * scale)));
    if (dataUrlBytes(result) <= IMAGE_TARGET_BYTES || longer * scale <= 256) return result;
    scale *= 0.75;
  }
}

function encodePicture(image, width, height) {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  let type = 'image/webp';
  if (!canvas.toDataURL(type).startsWith('data:image/webp')) {
    type = 'image/jpeg';
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
  }
  context.drawImage(image, 0, 0, width, height);
  let result = '';
  for (const quality of [0.82, 0.7, 0.55, 0.4]) {
    result = canvas.toDataURL(type, quality);
    if (dataUrlBytes(result) <= IMAGE_TARGET_BYTES) break;
  }
  return result;
}

/* ==========================================================================
 * Sign-in gate: the one local account, registration, sign-in, logout
 * ========================================================================== */

const ACCOUNT_KEY = 'vontrel_kelmora_account_v1';
const SESSION_KEY = 'vontrel_kelmora_session_v1';
const MOBILE_PATTERN = /^(?:\+?88)?01[3-9][0-9]{8}$/;

async function digest(value) {
  const bytes = new TextEncoder().encode(value);
  const hash = await crypto.subtle.digest('SHA-256', bytes);
  return Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
}

async function getAccount() {
  if (IS_DESKTOP) {
    try {
      const account = await api('/api/account');
      return isRecord(account) ? account : null;
    } catch {
      return null;
    }
  }
  try {
    const account = JSON.parse(localStorage.getItem(ACCOUNT_KEY));
    return isRecord(account) ? account : null;
  } catch {
    return null;
  }
}

async function saveAccount(account) {
  if (IS_DESKTOP) {
    await api('/api/account', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(account) });
  } else {
    localStorage.setItem(ACCOUNT_KEY, JSON.stringify(account));
  }
}

function authMessage(selector, text, ok = false) {
  const line = $(selector);
  if (!line) return;
  line.textContent = text;
  line.style.color = ok ? 'var(--green)' : 'var(--red)';
}

function switchAuthTab(which) {
  for (const button of $$('[data-auth]')) button.classList.toggle('active', button.dataset.auth === which);
  $('#loginForm')?.classList.toggle('hidden', which !== 'login');
  $('#registerForm')?.classList.toggle('hidden', which !== 'register');
}

// With an account on this device, registering again needs its password.
function showCurrentPasswordField(accountExists) {
  $('#registerCurrentWrap')?.classList.toggle('hidden', !accountExists);
  const input = $('#registerCurrent');
  if (input) input.required = accountExists;
}

async function matchesPassword(account, password) {
  return typeof account.salt === 'string' && (await digest(account.salt + password)) === account.hash;
}

async function onRegisterSubmit(event) {
  event.preventDefault();
  const name = $('#registerName').value.trim();
  const mobile = $('#registerMobile').value.trim();
  const password = $('#registerPassword').value;
  const confirmation = $('#registerConfirm').value;
  if (!MOBILE_PATTERN.test(mobile)) return authMessage('#registerMessage', 'সঠিক মোবাইল নম্বর দিন');
  if (password.length < 4) return authMessage('#registerMessage', 'পাসওয়ার্ড কমপক্ষে ৪ অক্ষরের দিন');
  if (password !== confirmation) return authMessage('#registerMessage', 'দুই পাসওয়ার্ড মিলছে না');
  const existing = await getAccount();
  if (existing) {
    showCurrentPasswordField(true);
    const currentPassword = $('#registerCurrent')?.value ?? '';
    if (!(await matchesPassword(existing, currentPassword))) {
      return authMessage('#registerMessage', 'এই ডিভাইসে আগে থেকেই একটি অ্যাকাউন্ট আছে। নতুন করে রেজিস্টার করতে বর্তমান অ্যাকাউন্টের সঠিক পাসওয়ার্ড দিন।');
    }
  }
  const salt = uid('SALT');
  const account = { name, mobile, salt, hash: await digest(salt + password) };
  await saveAccount(account);
  const currentInput = $('#registerCurrent');
  if (currentInput) currentInput.value = '';
  showCurrentPasswordField(true);
  authMessage('#registerMessage', 'লোকাল রেজিস্ট্রেশন সম্পন্ন হয়েছে — এখন লগইন করুন', true);
  setTimeout(() => switchAuthTab('login'), 800);
}

async function onLoginSubmit(event) {
  event.preventDefault();
  const mobile = $('#loginMobile').value.trim();
  const password = $('#loginPassword').value;
  const account = await getAccount();
  if (!account) return authMessage('#loginMessage', 'প্রথমে Register করুন');
  if (mobile !== account.mobile || !(await matchesPassword(account, password))) {
    return authMessage('#loginMessage', 'Mobile বা Password সঠিক নয়');
  }
  sessionStorage.setItem(SESSION_KEY, 'active');
  $('#authGate')?.classList.add('hidden');
  setText('#profileName', account.name ?? '');
}

function logout() {
  sessionStorage.removeItem(SESSION_KEY);
  const password = $('#loginPassword');
  if (password) password.value = '';
  $('#authGate')?.classList.remove('hidden');
}

async function authStart() {
  const account = await getAccount();
  showCurrentPasswordField(Boolean(account));
  if (!account) return;
  const mobile = $('#loginMobile');
  if (mobile) mobile.value = account.mobile ?? '';
  setText('#profileName', account.name ?? '');
  if (sessionStorage.getItem(SESSION_KEY) === 'active') $('#authGate')?.classList.add('hidden');
}

function markDesktopInstalled() {
  setText('#installTitle', 'WINDOWS APP · INSTALLED');
  setText('#installText', 'PC Local Database · রেস্টুরেন্টের ডেটা এই কম্পিউটারেই');
  const link = $('#desktopInstallLink');
  if (link) link.addEventListener('click', (event) => event.preventDefault());
}

/* ==========================================================================
 * Offline web mode: the service worker (browser mode only)
 * ========================================================================== */

function registerServiceWorker() {
  if (IS_DESKTOP || !('serviceWorker' in navigator)) return;
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

/* ==========================================================================
 * Start-up: actions attached at load and init
 * ========================================================================== */

function on(selector, eventName, handler) {
  const element = $(selector);
  if (element) element.addEventListener(eventName, handler);
}

function attachActions() {
  on('#modalClose', 'click', hideModal);
  on('#modalCancel', 'click', hideModal);
  on('#backupBtn', 'click', backup);
  on('#restoreInput', 'change', onRestoreChosen);
  on('#bnBtn', 'click', () => setLanguage('bn'));
  on('#enBtn', 'click', () => setLanguage('en'));
  for (const button of $$('[data-auth]')) {
    button.addEventListener('click', () => switchAuthTab(button.dataset.auth));
  }
  on('#registerForm', 'submit', onRegisterSubmit);
  on('#loginForm', 'submit', onLoginSubmit);
  on('#logoutBtn', 'click', logout);
  for (const button of $$('[data-quick]')) {
    button.addEventListener('click', () => runQuickAction(button.dataset.quick));
  }
  // The print button prints the window; the markup may wire it itself.
  for (const button of $$('.qgrid button:not([data-quick]):not([onclick])')) {
    button.addEventListener('click', () => window.print());
  }
  window.addEventListener('beforeunload', warnBeforeUnload);
}

async function init() {
  try {
    const stored = await storageRead();
    if (looksLikeDocument(stored)) state = stored;
    normalize();
    if (IS_DESKTOP) {
      storageMode = 'PC Local Database';
      markDesktopInstalled();
    } else {
      storageMode = 'Browser Local Database';
      requestPersistentStorage();
    }
    applySettings();
    renderNav();
    openPage('dashboard');
    performance.mark('dashboard-drawn');
    await authStart();
    registerServiceWorker();
  } catch (err) {
    console.error(err);
    alert(`App load error: ${err && err.message}`);
  }
}
