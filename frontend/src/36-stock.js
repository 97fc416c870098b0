// ===========================================================================
// Ingredient stock, purchases and waste. Live stock is never stored: it is
// opening stock + purchases − losses, matched by ingredient id, and comes
// from stockLevels() in one pass over the collections.
// ===========================================================================

const INGREDIENT_CATEGORIES = ['চাল', 'মাংস', 'মাছ', 'সবজি', 'ডাল', 'তেল', 'মসলা', 'পানীয়', 'প্যাকেজিং', 'অন্যান্য'];
const STOCK_UNITS = ['কেজি', 'গ্রাম', 'লিটার', 'মি.লি.', 'পিস', 'প্যাকেট', 'বস্তা', 'কার্টন'];
const LOSS_TYPES = ['নষ্ট', 'রান্নাঘর ওয়েস্ট', 'মেয়াদ/গুণগত সমস্যা', 'ভাঙা/ছিটকে যাওয়া', 'অন্যান্য'];

// Choice list of records by name, headed by the empty "— নির্বাচন —".
function pickOptions(key) {
  return [['', '— নির্বাচন —'], ...[...recordsOf(key)].map((r) => [r.id, r.name])];
}

// --- Ingredients -----------------------------------------------------------

function newIngredient() {
  return {
    id: uid('IG'),
    code: proposedCode('ST-', state.ingredients, 3),
    name: '',
    category: 'চাল',
    unit: 'কেজি',
    openingStock: 0,
    minStock: 5,
    purchasePrice: 0,
    note: '',
  };
}

function ingredientRow(i, levels) {
  const stock = levels.get(i.id) ?? 0;
  const low = stock <= num(i.minStock);
  return `<tr>
    <td>${esc(i.code)}</td>
    <td>${esc(i.name)}</td>
    <td>${esc(i.category)}</td>
    <td>${esc(unitQty(stock, i.unit))}</td>
    <td>${esc(unitQty(i.minStock, i.unit))}</td>
    <td>${money(i.purchasePrice)}</td>
    <td>${low ? tag('Low Stock', 'bad') : tag('স্বাভাবিক', 'ok')}</td>
    <td>${actionRow(editBtn('stockForm', 'ingredients', i.id), delBtn('ingredients', i.id))}</td>
  </tr>`;
}

function renderStock(el) {
  setActions(actionBtn('addStock', '+ কাঁচামাল'));
  bindButton('addStock', () => stockForm());
  const levels = stockLevels();
  el.innerHTML = table(
    ['কোড', 'কাঁচামাল', 'ক্যাটাগরি', 'স্টক', 'মিনিমাম', 'ক্রয় দর', 'অবস্থা', 'অ্যাকশন'],
    state.ingredients,
    (i) => ingredientRow(i, levels),
  );
}

function stockForm(rec) {
  const base = rec || newIngredient();
  const body = [
    field('কোড', 'code', base.code),
    field('নাম', 'name', base.name),
    selectField('ক্যাটাগরি', 'category', INGREDIENT_CATEGORIES, base.category),
    selectField('ইউনিট', 'unit', STOCK_UNITS, base.unit),
    field('ওপেনিং স্টক', 'openingStock', base.openingStock, 'number'),
    field('মিনিমাম স্টক', 'minStock', base.minStock, 'number'),
    field('ক্রয় দর', 'purchasePrice', base.purchasePrice, 'number'),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'কাঁচামাল এডিট' : 'নতুন কাঁচামাল', body, async (data) => {
    await upsert('ingredients', {
      ...base,
      code: formText(data, 'code'),
      name: formText(data, 'name'),
      category: formText(data, 'category'),
      unit: formText(data, 'unit'),
      openingStock: num(data.get('openingStock')),
      minStock: num(data.get('minStock')),
      purchasePrice: num(data.get('purchasePrice')),
      note: formText(data, 'note'),
    });
  });
}

// --- Purchases -------------------------------------------------------------

function newPurchase() {
  return {
    id: uid('PU'),
    invoice: nextInvoice('KMP', state.purchases),
    date: today(),
    ingredientId: '',
    ingredient: '',
    supplierId: '',
    supplier: '',
    qty: 0,
    unit: 'কেজি',
    rate: 0,
    total: 0,
    paid: 0,
    note: '',
  };
}

function purchaseRow(p) {
  return `<tr>
    <td>${fmtDate(p.date)}</td>
    <td>${esc(p.invoice)}</td>
    <td>${esc(p.ingredient)}</td>
    <td>${esc(p.supplier)}</td>
    <td>${esc(unitQty(p.qty, p.unit))}</td>
    <td>${money(p.rate)}</td>
    <td>${money(p.total)}</td>
    <td>${money(p.paid)}</td>
    <td>${money(num(p.total) - num(p.paid))}</td>
    <td>${actionRow(editBtn('purchaseForm', 'purchases', p.id), delBtn('purchases', p.id))}</td>
  </tr>`;
}

function renderPurchases(el) {
  setActions(actionBtn('addPurchase', '+ ক্রয়'));
  bindButton('addPurchase', () => purchaseForm());
  el.innerHTML = table(
    ['তারিখ', 'চালান', 'কাঁচামাল', 'সাপ্লায়ার', 'পরিমাণ', 'দর', 'মোট', 'পরিশোধ', 'বাকি', 'অ্যাকশন'],
    state.purchases,
    purchaseRow,
  );
}

function purchaseForm(rec) {
  const base = rec || newPurchase();
  const body = [
    field('চালান', 'invoice', base.invoice),
    field('তারিখ', 'date', base.date, 'date'),
    selectField('কাঁচামাল', 'ingredientId', pickOptions('ingredients'), base.ingredientId),
    selectField('সাপ্লায়ার', 'supplierId', pickOptions('suppliers'), base.supplierId),
    field('পরিমাণ', 'qty', base.qty, 'number'),
    field('দর', 'rate', base.rate, 'number'),
    field('পরিশোধ', 'paid', base.paid, 'number'),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'ক্রয় এডিট' : 'নতুন ক্রয়', body, async (data) => {
    const ingredientId = formText(data, 'ingredientId');
    const supplierId = formText(data, 'supplierId');
    const ingredient = findRecord('ingredients', ingredientId);
    const supplier = findRecord('suppliers', supplierId);
    const quantity = num(data.get('qty'));
    const rate = num(data.get('rate'));
    await upsert('purchases', {
      ...base,
      invoice: formText(data, 'invoice'),
      date: formText(data, 'date'),
      ingredientId,
      ingredient: ingredient ? ingredient.name : '',
      supplierId,
      supplier: supplier ? supplier.name : '',
      qty: quantity,
      unit: ingredient ? ingredient.unit : '',
      rate,
      total: quantity * rate,
      paid: num(data.get('paid')),
      note: formText(data, 'note'),
    });
  });
}

// --- Losses (spoilage and waste) -------------------------------------------

function newLoss() {
  return {
    id: uid('L'),
    date: today(),
    ingredientId: '',
    ingredient: '',
    type: 'নষ্ট',
    qty: 0,
    unit: '',
    note: '',
  };
}

function lossRow(l) {
  return `<tr>
    <td>${fmtDate(l.date)}</td>
    <td>${esc(l.ingredient)}</td>
    <td>${esc(l.type)}</td>
    <td>${esc(unitQty(l.qty, l.unit))}</td>
    <td>${esc(l.note)}</td>
    <td>${actionRow(editBtn('lossForm', 'losses', l.id), delBtn('losses', l.id))}</td>
  </tr>`;
}

function renderLosses(el) {
  setActions(actionBtn('addLoss', '+ নষ্ট/ওয়েস্ট'));
  bindButton('addLoss', () => lossForm());
  el.innerHTML = table(
    ['তারিখ', 'কাঁচামাল', 'ধরন', 'পরিমাণ', 'নোট', 'অ্যাকশন'],
    state.losses,
    lossRow,
  );
}

function lossForm(rec) {
  const base = rec || newLoss();
  const body = [
    field('তারিখ', 'date', base.date, 'date'),
    selectField('কাঁচামাল', 'ingredientId', pickOptions('ingredients'), base.ingredientId),
    selectField('ধরন', 'type', LOSS_TYPES, base.type),
    field('পরিমাণ', 'qty', base.qty, 'number'),
    textareaField('কারণ/নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'ওয়েস্ট এডিট' : 'নষ্ট/ওয়েস্ট যোগ', body, async (data) => {
    const ingredientId = formText(data, 'ingredientId');
    const ingredient = findRecord('ingredients', ingredientId);
    await upsert('losses', {
      ...base,
      date: formText(data, 'date'),
      ingredientId,
      ingredient: ingredient ? ingredient.name : '',
      type: formText(data, 'type'),
      qty: num(data.get('qty')),
      unit: ingredient ? ingredient.unit : '',
      note: formText(data, 'note'),
    });
  });
}

registerPage('stock', renderStock);
registerPage('purchases', renderPurchases);
registerPage('losses', renderLosses);
registerQuickAction('purchase', () => {
  openPage('purchases');
  setTimeout(() => purchaseForm(), 0);
});
