// ===========================================================================
// Customers, suppliers and payments
//
// Parties are listed with their live due (computed for every party in one pass
// by customerDues/supplierDues); payments settle those dues without touching
// the paid amount of any order or purchase.
// ===========================================================================

const PARTY_WORDS = { customers: 'ক্রেতা', suppliers: 'সাপ্লায়ার' };
const PAYMENT_TYPES = [['customer', 'ক্রেতার কাছ থেকে আদায়'], ['supplier', 'সাপ্লায়ারকে পরিশোধ']];
const PAYMENT_METHODS = ['ক্যাশ', 'বিকাশ', 'নগদ', 'রকেট', 'ব্যাংক'];

// --- Lists -----------------------------------------------------------------

function renderCustomers(el) {
  setActions(actionBtn('addCustomer', '+ ক্রেতা'));
  bindButton('addCustomer', () => partyForm('customers'));
  const dues = customerDues();
  el.innerHTML = table(['নাম', 'ফোন', 'ঠিকানা', 'বাকি', 'অ্যাকশন'], list(state.customers), (c) => `<tr>
    <td>${esc(c.name)}</td><td>${esc(c.phone)}</td><td>${esc(c.address)}</td>
    <td>${money(dues.get(c.id))}</td>
    <td>${actionRow(editBtn('partyForm', 'customers', c.id, 'customers'), delBtn('customers', c.id))}</td>
  </tr>`);
}

function renderSuppliers(el) {
  setActions(actionBtn('addSupplier', '+ সাপ্লায়ার'));
  bindButton('addSupplier', () => partyForm('suppliers'));
  const dues = supplierDues();
  el.innerHTML = table(['নাম', 'ফোন', 'ঠিকানা', 'ধরন', 'বাকি', 'অ্যাকশন'], list(state.suppliers), (s) => `<tr>
    <td>${esc(s.name)}</td><td>${esc(s.phone)}</td><td>${esc(s.address)}</td><td>${esc(s.type)}</td>
    <td>${money(dues.get(s.id))}</td>
    <td>${actionRow(editBtn('partyForm', 'suppliers', s.id, 'suppliers'), delBtn('suppliers', s.id))}</td>
  </tr>`);
}

function renderPayments(el) {
  setActions(actionBtn('addPay', '+ পেমেন্ট'));
  bindButton('addPay', () => paymentForm());
  el.innerHTML = table(['তারিখ', 'ধরন', 'পার্টি', 'টাকা', 'মাধ্যম', 'নোট', 'অ্যাকশন'], list(state.payments), (p) => `<tr>
    <td>${fmtDate(p.date)}</td><td>${p.type === 'customer' ? 'আদায়' : 'পরিশোধ'}</td>
    <td>${esc(p.party)}</td><td>${money(p.amount)}</td><td>${esc(p.method)}</td><td>${esc(p.note)}</td>
    <td>${actionRow(editBtn('paymentForm', 'payments', p.id), delBtn('payments', p.id))}</td>
  </tr>`);
}

// --- Party form (customers and suppliers) ----------------------------------

function newParty(key) {
  return { id: uid(key === 'suppliers' ? 'SP' : 'C'), name: '', phone: '', address: '', type: '', note: '' };
}

function partyForm(key, record) {
  const isSupplier = key === 'suppliers';
  const word = PARTY_WORDS[key];
  const party = record || newParty(key);
  const body = field('নাম', 'name', party.name)
    + field('ফোন', 'phone', party.phone)
    + field('ঠিকানা', 'address', party.address, 'text', 'full')
    + (isSupplier ? field('সরবরাহের ধরন', 'type', party.type) : '')
    + textareaField('নোট', 'note', party.note);
  modal(record ? `${word} এডিট` : `নতুন ${word}`, body, (fd) => upsert(key, {
    ...party,
    name: formText(fd, 'name'),
    phone: formText(fd, 'phone'),
    address: formText(fd, 'address'),
    // Customers have no kind of supply; the field is kept empty for them.
    type: isSupplier ? formText(fd, 'type') : '',
    note: formText(fd, 'note'),
  }));
}

// --- Payment form ------------------------------------------------------------

function newPayment() {
  return { id: uid('PAY'), date: today(), type: 'customer', partyId: '', party: '', amount: 0, method: 'ক্যাশ', note: '' };
}

// Value of the party select: the group letter, a colon and the party's id.
function partyOptionValue(type, id) {
  return (type === 'supplier' ? 'S:' : 'C:') + id;
}

// The party select: customers under "ক্রেতা", suppliers under "সাপ্লায়ার",
// no empty option. The option whose group matches the payment's type and whose
// id equals its party is marked chosen.
function partySelect(payment) {
  const knownType = payment.type === 'customer' || payment.type === 'supplier';
  const chosen = knownType ? partyOptionValue(payment.type, payment.partyId) : null;
  const group = (label, type, parties) => `<optgroup label="${label}">${parties.map((p) => {
    const value = partyOptionValue(type, p.id);
    return `<option value="${esc(value)}"${value === chosen ? ' selected' : ''}>${esc(p.name)}</option>`;
  }).join('')}</optgroup>`;
  return `<div class="field full"><label>পার্টি</label><select name="partyId">${
    group('ক্রেতা', 'customer', list(state.customers))}${group('সাপ্লায়ার', 'supplier', list(state.suppliers))
  }</select></div>`;
}

// Reads the chosen party: its group decides the payment's type, whatever the
// type select shows.
function chosenParty(fd) {
  const value = formText(fd, 'partyId');
  const colon = value.indexOf(':');
  const prefix = colon < 0 ? value : value.slice(0, colon);
  const partyId = colon < 0 ? '' : value.slice(colon + 1);
  const type = prefix === 'S' ? 'supplier' : 'customer';
  const found = findRecord(type === 'supplier' ? 'suppliers' : 'customers', partyId);
  return { type, partyId, party: found && found.name != null ? found.name : '' };
}

function paymentForm(record) {
  const payment = record || newPayment();
  const body = field('তারিখ', 'date', payment.date, 'date')
    + selectField('ধরন', 'type', PAYMENT_TYPES, payment.type)
    + partySelect(payment)
    + field('টাকা', 'amount', payment.amount, 'number')
    + selectField('মাধ্যম', 'method', PAYMENT_METHODS, payment.method)
    + textareaField('নোট', 'note', payment.note);
  modal(record ? 'পেমেন্ট এডিট' : 'নতুন পেমেন্ট', body, (fd) => upsert('payments', {
    ...payment,
    date: formText(fd, 'date'),
    ...chosenParty(fd),
    amount: num(fd.get('amount')),
    method: formText(fd, 'method'),
    note: formText(fd, 'note'),
  }));
}

registerPage('customers', renderCustomers);
registerPage('suppliers', renderSuppliers);
registerPage('payments', renderPayments);
