// ===========================================================================
// Orders and POS: the orders list and the POS form that takes and edits an
// order. The form works on its own copy of the order and its item lines;
// nothing in `state` changes until the save, which computes the totals with
// the VAT and service percentages of that moment and sets the table busy or
// free.
// ===========================================================================

const ORDER_TYPES = ['ডাইন-ইন', 'পার্সেল', 'ডেলিভারি'];
const ORDER_STATUSES = ['নতুন', 'রান্না চলছে', 'প্রস্তুত', 'পরিবেশন/ডেলিভারি', 'সম্পন্ন', 'বাতিল'];
const WALK_IN = 'ওয়াক-ইন';

// --- Order rules shared by the POS and the kitchen -------------------------

// The status a table takes when an order on it is saved with this status.
function tableStatusForOrder(orderStatus) {
  return orderStatus === DONE || orderStatus === CANCELLED ? 'খালি' : 'ব্যস্ত';
}

function orderStatusClass(status) {
  if (status === 'সম্পন্ন') return 'ok';
  if (status === 'বাতিল') return 'bad';
  return 'warn';
}

// Totals of a set of lines with the settings' percentages as they are now.
// Lines are counted as they stand: callers drop what must not count.
function orderTotals(lines, discountValue) {
  const subtotal = sum(lines, (l) => num(l.qty) * num(l.rate));
  const discount = num(discountValue);
  const base = subtotal - discount;
  const vat = (base * num(state.settings.vatPercent)) / 100;
  const service = (base * num(state.settings.servicePercent)) / 100;
  const total = Math.max(0, base + vat + service);
  return { subtotal, discount, vat, service, total };
}

function availableDishes() {
  return [...recordsOf('menuItems')].filter((m) => m.status === 'চালু');
}

function findDish(id) {
  return id ? findRecord('menuItems', id) : undefined;
}

function currentTimeHHMM() {
  const now = new Date();
  return `${String(now.getHours()).padStart(2, '0')}:${String(now.getMinutes()).padStart(2, '0')}`;
}

// --- POS form: working order and lines ---------------------------------------

// The open POS form: the working order and its lines. Replaced at each opening.
let posDraft = null;

function newOrder() {
  return {
    id: uid('O'),
    invoice: nextInvoice('KMS', state.orders),
    date: today(),
    time: currentTimeHHMM(),
    type: 'ডাইন-ইন',
    tableId: '',
    table: '',
    customerId: '',
    customer: WALK_IN,
    waiterId: '',
    waiter: '',
    guests: 1,
    items: [],
    subtotal: 0,
    discount: 0,
    vat: 0,
    service: 0,
    total: 0,
    paid: 0,
    status: 'নতুন',
    note: '',
  };
}

// A fresh line: the first available dish at its price, or no dish.
function newOrderLine() {
  const dish = availableDishes()[0];
  return { menuId: dish ? dish.id : '', qty: 1, rate: dish ? num(dish.price) : 0 };
}

function orderFormFields(order) {
  const tableOptions = [['', '— টেবিল নয় —'], ...[...recordsOf('tables')].map((t) => [t.id, `${t.name} · ${t.status}`])];
  const customerOptions = [['', WALK_IN], ...[...recordsOf('customers')].map((c) => [c.id, c.name])];
  const waiterOptions = [
    ['', '— ওয়েটার নয় —'],
    ...[...recordsOf('employees')].filter((e) => e.status === 'চালু' && e.role === 'ওয়েটার').map((e) => [e.id, e.name]),
  ];
  return [
    field('চালান', 'invoice', order.invoice),
    field('তারিখ', 'date', order.date, 'date'),
    field('সময়', 'time', order.time, 'time'),
    selectField('অর্ডার ধরন', 'type', ORDER_TYPES, order.type),
    selectField('টেবিল', 'tableId', tableOptions, order.tableId),
    selectField('ক্রেতা', 'customerId', customerOptions, order.customerId),
    selectField('ওয়েটার', 'waiterId', waiterOptions, order.waiterId || ''),
    field('অতিথি সংখ্যা', 'guests', num(order.guests) || 1, 'number'),
    `<div class="field full"><label>খাবার আইটেম</label><div id="orderLines"></div>` +
      `<button type="button" id="addOrderLine" class="secondary">+ আইটেম</button></div>`,
    field('ডিসকাউন্ট', 'discount', num(order.discount), 'number'),
    field('পরিশোধ', 'paid', num(order.paid), 'number'),
    selectField('স্ট্যাটাস', 'status', ORDER_STATUSES, order.status),
    textareaField('নোট', 'note', order.note),
    `<div class="field full"><label>হিসাব</label><div class="notice" id="orderTotalBox"></div></div>`,
  ].join('');
}

// Opens the POS form: a stored order to edit it, nothing to take a new one.
function orderForm(stored) {
  const order = stored ? JSON.parse(JSON.stringify(stored)) : newOrder();
  const storedLines = list(order.items).filter(isRecord);
  posDraft = {
    order,
    oldTableId: stored ? String(order.tableId || '') : '',
    lines: storedLines.length ? storedLines.map((l) => ({ ...l })) : [newOrderLine()],
  };

  $('#modalTitle').textContent = stored ? 'অর্ডার এডিট' : 'নতুন অর্ডার / POS';
  $('#modalBody').innerHTML = `<div class="formgrid">${orderFormFields(order)}</div>`;
  $('#modal').classList.remove('hidden');

  drawOrderLines();
  $('#addOrderLine').onclick = () => {
    posDraft.lines.push(newOrderLine());
    drawOrderLines();
  };
  $('#modalForm [name="discount"]').oninput = updateOrderTotalBox;
  const draft = posDraft;
  $('#modalForm').onsubmit = (ev) => {
    ev.preventDefault();
    saveOrderForm(draft, new FormData(ev.target));
  };
}

// --- POS form: line editor ----------------------------------------------------

function orderLineRow(line, index, dishes) {
  const options = dishes
    .map((d) => {
      const selected = d.id === line.menuId ? ' selected' : '';
      return `<option value="${esc(d.id)}"${selected}>${esc(d.name)} · ${money(d.price)}</option>`;
    })
    .join('');
  return `<div class="order-line" data-line="${index}" style="display:grid;grid-template-columns:1fr 75px 90px 34px;gap:6px;margin-bottom:6px">
    <select data-part="menuId">${options}</select>
    <input type="number" data-part="qty" min="0.01" step="0.01" value="${esc(line.qty)}">
    <input type="number" data-part="rate" min="0" step="any" value="${esc(num(line.rate))}">
    <button type="button" class="danger" data-part="remove">×</button>
  </div>`;
}

function drawOrderLines() {
  const dishes = availableDishes();
  for (const line of posDraft.lines) {
    // An empty or zero rate takes the price of the line's dish, on or off.
    const dish = findDish(line.menuId);
    if (!num(line.rate) && dish) line.rate = num(dish.price);
  }
  const box = $('#orderLines');
  box.innerHTML = posDraft.lines.map((line, i) => orderLineRow(line, i, dishes)).join('');
  for (const row of box.querySelectorAll('.order-line')) {
    const line = posDraft.lines[Number(row.dataset.line)];
    row.querySelector('[data-part="menuId"]').onchange = (ev) => changeLineDish(line, ev.target.value);
    row.querySelector('[data-part="qty"]').onchange = (ev) => changeLineNumber(line, 'qty', ev.target.value);
    row.querySelector('[data-part="rate"]').onchange = (ev) => changeLineNumber(line, 'rate', ev.target.value);
    row.querySelector('[data-part="remove"]').onclick = () => removeOrderLine(line);
  }
  updateOrderTotalBox();
}

function changeLineDish(line, menuId) {
  const dish = findDish(menuId);
  line.menuId = String(menuId);
  line.rate = dish ? num(dish.price) : 0;
  drawOrderLines();
}

function changeLineNumber(line, part, value) {
  line[part] = num(value);
  updateOrderTotalBox();
}

function removeOrderLine(line) {
  posDraft.lines = posDraft.lines.filter((l) => l !== line);
  if (!posDraft.lines.length) posDraft.lines.push(newOrderLine());
  drawOrderLines();
}

// The running total counts every working line as it stands, also lines
// without a dish or quantity; the save drops those.
function updateOrderTotalBox() {
  const discountInput = $('#modalForm [name="discount"]');
  const t = orderTotals(posDraft.lines, discountInput ? discountInput.value : 0);
  $('#orderTotalBox').innerHTML = [
    ['সাবটোটাল', t.subtotal],
    ['ডিসকাউন্ট', t.discount],
    ['ভ্যাট', t.vat],
    ['সার্ভিস', t.service],
    ['মোট', t.total],
  ]
    .map(([label, amount]) => `${label} <b>${money(amount)}</b>`)
    .join(' · ');
}

// --- POS form: save ------------------------------------------------------------

// Lines with a dish and a quantity above 0, rebuilt from their four fields.
// A line whose dish has since been deleted keeps the name it was saved with.
function keptOrderItems(lines) {
  return lines
    .filter((l) => l.menuId && num(l.qty) > 0)
    .map((l) => {
      const dish = findDish(l.menuId);
      return { menuId: String(l.menuId), name: dish ? dish.name : String(l.name ?? ''), qty: num(l.qty), rate: num(l.rate) };
    });
}

async function saveOrderForm(draft, data) {
  const tableId = formText(data, 'tableId');
  const customerId = formText(data, 'customerId');
  const waiterId = formText(data, 'waiterId');
  const chosenTable = tableId ? findRecord('tables', tableId) : null;
  const chosenCustomer = customerId ? findRecord('customers', customerId) : null;
  const chosenWaiter = waiterId ? findRecord('employees', waiterId) : null;
  const items = keptOrderItems(draft.lines);
  const totals = orderTotals(items, data.get('discount'));
  const guests = formText(data, 'guests').trim();
  const status = formText(data, 'status');

  await upsert('orders', {
    ...draft.order,
    invoice: formText(data, 'invoice'),
    date: formText(data, 'date'),
    time: formText(data, 'time'),
    type: formText(data, 'type'),
    tableId,
    table: chosenTable ? chosenTable.name : '',
    customerId,
    customer: chosenCustomer ? chosenCustomer.name : WALK_IN,
    waiterId,
    waiter: chosenWaiter ? chosenWaiter.name : '',
    guests: guests === '' ? 1 : num(guests),
    items,
    ...totals,
    paid: num(data.get('paid')),
    status,
    note: formText(data, 'note'),
  });

  // The table left behind is freed before the chosen one takes its status.
  if (draft.oldTableId && draft.oldTableId !== tableId) {
    const oldTable = findRecord('tables', draft.oldTableId);
    if (oldTable) oldTable.status = 'খালি';
  }
  if (chosenTable) chosenTable.status = tableStatusForOrder(status);

  hideModal();
  await saveChanges('অর্ডার সংরক্ষণ হয়েছে');
}

// --- Orders list -----------------------------------------------------------------

const ORDER_LIST_HEADERS = [
  'চালান', 'তারিখ/সময়', 'ধরন', 'টেবিল', 'ক্রেতা', 'ওয়েটার/অতিথি',
  'আইটেম', 'মোট', 'পরিশোধ', 'বাকি', 'স্ট্যাটাস', 'অ্যাকশন',
];

function orderItemLines(order) {
  return list(order.items)
    .map((it) => `${esc(it.name)} × ${qty(it.qty)}`)
    .join('<br>');
}

function orderRow(o) {
  return `<tr>
    <td>${esc(o.invoice)}</td>
    <td>${esc(fmtDate(o.date))} ${esc(o.time || '')}</td>
    <td>${esc(o.type)}</td>
    <td>${esc(o.table) || '—'}</td>
    <td>${esc(o.customer)}</td>
    <td>${esc(o.waiter) || '—'}<br><span class="muted">${qty(num(o.guests) || 1)} জন</span></td>
    <td style="text-align:left">${orderItemLines(o)}</td>
    <td>${money(o.total)}</td>
    <td>${money(o.paid)}</td>
    <td>${money(num(o.total) - num(o.paid))}</td>
    <td>${tag(o.status, orderStatusClass(o.status))}</td>
    <td>${actionRow(
      callBtn('প্রিন্ট', 'secondary', 'printInvoice', o.id),
      editBtn('orderForm', 'orders', o.id),
      delBtn('orders', o.id),
    )}</td>
  </tr>`;
}

function renderOrders(el) {
  setActions(actionBtn('addOrder', '+ নতুন অর্ডার / POS'));
  bindButton('addOrder', () => orderForm());
  el.innerHTML = table(ORDER_LIST_HEADERS, list(state.orders).filter(isRecord), orderRow);
}

function quickSale() {
  openPage('orders');
  setTimeout(() => orderForm(), 0);
}

registerPage('orders', renderOrders);
registerQuickAction('sale', quickSale);
