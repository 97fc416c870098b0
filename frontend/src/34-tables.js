// ===========================================================================
// Tables and reservations: the floor as a card grid, bookings as a list.
// A confirmed or waiting reservation saved for today holds its table
// ("রিজার্ভ"); no reservation step ever frees a table.
// ===========================================================================

const TABLE_STATUSES = ['খালি', 'ব্যস্ত', 'রিজার্ভ', 'বন্ধ'];
const RESERVATION_STATUSES = ['নিশ্চিত', 'অপেক্ষমাণ', 'বসে গেছে', 'সম্পন্ন', 'বাতিল'];
const TABLE_HOLDING_STATUSES = ['নিশ্চিত', 'অপেক্ষমাণ'];

// --- Tables ----------------------------------------------------------------

function newTable() {
  return {
    id: uid('T'),
    name: proposedCode('টেবিল ', state.tables, 2),
    area: 'সাধারণ হল',
    seats: 4,
    status: 'খালি',
    note: '',
  };
}

function tableCard(t) {
  const busy = t.status === 'ব্যস্ত';
  return `<div class="stock-card${busy ? ' low' : ''}">
    <div class="big">${esc(t.name)}</div>
    <div class="small">${esc(t.area)} · ${esc(t.seats)} সিট</div>
    ${tag(t.status, t.status === 'খালি' ? 'ok' : 'warn')}
    ${actionRow(editBtn('tableForm', 'tables', t.id), delBtn('tables', t.id))}
  </div>`;
}

function renderTables(el) {
  setActions(actionBtn('addTable', '+ টেবিল'));
  bindButton('addTable', () => tableForm());
  el.innerHTML = `<div class="cards-list">${[...recordsOf('tables')].map(tableCard).join('')}</div>`;
}

function tableForm(rec) {
  const base = rec || newTable();
  const body = [
    field('টেবিল নাম', 'name', base.name),
    field('এলাকা/হল', 'area', base.area),
    field('সিট সংখ্যা', 'seats', base.seats, 'number'),
    selectField('অবস্থা', 'status', TABLE_STATUSES, base.status),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'টেবিল এডিট' : 'নতুন টেবিল', body, async (data) => {
    await upsert('tables', {
      ...base,
      name: formText(data, 'name'),
      area: formText(data, 'area'),
      seats: num(data.get('seats')),
      status: formText(data, 'status'),
      note: formText(data, 'note'),
    });
  });
}

// --- Reservations ----------------------------------------------------------

function newReservation() {
  return {
    id: uid('R'),
    code: nextInvoice('RSV', state.reservations),
    date: today(),
    time: '19:00',
    tableId: '',
    table: '',
    customerId: '',
    customer: '',
    phone: '',
    guests: 2,
    occasion: '',
    advance: 0,
    status: 'নিশ্চিত',
    note: '',
  };
}

// Ascending by date then time; Array#sort is stable, so equal keys keep
// their stored (newest first) order. Works on a copy.
function sortedReservations() {
  const key = (r) => String(r.date ?? '') + String(r.time ?? '');
  return [...recordsOf('reservations')].sort((a, b) => key(a).localeCompare(key(b)));
}

function reservationRow(r) {
  const tagClass = r.status === 'সম্পন্ন' ? 'ok' : r.status === 'বাতিল' ? 'bad' : 'warn';
  const phone = r.phone ? `<span class="muted">${esc(r.phone)}</span>` : '';
  return `<tr>
    <td>${esc(r.code)}</td>
    <td>${fmtDate(r.date)} ${esc(r.time)}</td>
    <td>${esc(r.table) || '—'}</td>
    <td>${esc(r.customer) || '—'}<br>${phone}</td>
    <td>${qty(r.guests)}</td>
    <td>${esc(r.occasion) || '—'}</td>
    <td>${money(r.advance)}</td>
    <td>${tag(r.status, tagClass)}</td>
    <td>${actionRow(editBtn('reservationForm', 'reservations', r.id), delBtn('reservations', r.id))}</td>
  </tr>`;
}

function renderReservations(el) {
  setActions(actionBtn('addReservation', '+ নতুন রিজার্ভেশন'));
  bindButton('addReservation', () => reservationForm());
  el.innerHTML = table(
    ['রিজার্ভেশন', 'তারিখ/সময়', 'টেবিল', 'ক্রেতা', 'অতিথি', 'উদ্দেশ্য', 'অগ্রিম', 'স্ট্যাটাস', 'অ্যাকশন'],
    sortedReservations(),
    reservationRow,
  );
}

// The typed text wins when it is non-empty; otherwise the linked record's
// value. Trimmed after the choice, so blanks typed on purpose stay empty.
function typedOr(typed, fallback) {
  return String(typed || fallback || '').trim();
}

function reservationForm(rec) {
  const base = rec || newReservation();
  const tableOptions = [['', '— টেবিল বাছাই —'],
    ...[...recordsOf('tables')].map((t) => [t.id, `${t.name} · ${t.area} · ${t.seats} সিট`])];
  const customerOptions = [['', '— নতুন/ওয়াক-ইন —'], ...[...recordsOf('customers')].map((c) => [c.id, c.name])];
  const body = [
    field('রিজার্ভেশন নম্বর', 'code', base.code),
    field('তারিখ', 'date', base.date, 'date'),
    field('সময়', 'time', base.time, 'time'),
    selectField('টেবিল', 'tableId', tableOptions, base.tableId),
    selectField('ক্রেতা', 'customerId', customerOptions, base.customerId),
    field('ক্রেতার নাম', 'customer', base.customer),
    field('মোবাইল', 'phone', base.phone),
    field('অতিথি সংখ্যা', 'guests', base.guests, 'number'),
    field('অনুষ্ঠান/উদ্দেশ্য', 'occasion', base.occasion),
    field('অগ্রিম', 'advance', base.advance, 'number'),
    selectField('স্ট্যাটাস', 'status', RESERVATION_STATUSES, base.status),
    textareaField('নোট', 'note', base.note),
  ].join('');
  modal(rec ? 'রিজার্ভেশন এডিট' : 'নতুন টেবিল রিজার্ভেশন', body, async (data) => {
    const tableId = formText(data, 'tableId');
    const customerId = formText(data, 'customerId');
    const chosenTable = findRecord('tables', tableId);
    const chosenCustomer = findRecord('customers', customerId);
    const record = {
      ...base,
      code: formText(data, 'code'),
      date: formText(data, 'date'),
      time: formText(data, 'time'),
      tableId,
      table: chosenTable ? chosenTable.name : '',
      customerId,
      customer: typedOr(formText(data, 'customer'), chosenCustomer && chosenCustomer.name),
      phone: typedOr(formText(data, 'phone'), chosenCustomer && chosenCustomer.phone),
      guests: num(data.get('guests')),
      occasion: formText(data, 'occasion'),
      advance: num(data.get('advance')),
      status: formText(data, 'status'),
      note: formText(data, 'note'),
    };
    await upsert('reservations', record);
    holdTableFor(record, chosenTable);
  });
}

// Table hold: a confirmed or waiting reservation for today reserves its
// table, whatever the table's state was (busy and closed included).
function holdTableFor(reservation, chosenTable) {
  if (chosenTable && TABLE_HOLDING_STATUSES.includes(reservation.status) && reservation.date === today()) {
    chosenTable.status = 'রিজার্ভ';
  }
}

registerPage('tables', renderTables);
registerPage('reservations', renderReservations);
