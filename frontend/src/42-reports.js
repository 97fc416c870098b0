// ===========================================================================
// Reports and the sales CSV
//
// All-time figures computed from the document at every drawing: sales and
// collections (cancelled orders left out), purchases, today's reservations,
// dues, estimated food cost and profit, popular dishes and an order summary.
// ===========================================================================

const POPULAR_DISH_LIMIT = 8;
const CSV_FILE_NAME = 'kelmora-sales.csv';
const CSV_HEADERS = ['Invoice', 'Date', 'Time', 'Type', 'Table', 'Customer', 'Items', 'Total', 'Paid', 'Due', 'Status'];

// --- Figures ---------------------------------------------------------------

// Orders that count as sales: every status but cancelled.
function salesOrders() {
  return list(state.orders).filter((o) => o.status !== 'বাতিল');
}

// The current cost of every dish by id (the first dish wins when ids repeat).
function dishCosts() {
  const costs = new Map();
  for (const dish of list(state.menuItems)) if (!costs.has(dish.id)) costs.set(dish.id, num(dish.cost));
  return costs;
}

// Estimated food cost of the given orders at today's dish costs; a line whose
// dish no longer exists costs nothing.
function estimatedFoodCost(orders) {
  const costs = dishCosts();
  let total = 0;
  for (const order of orders) {
    for (const line of list(order.items)) total += num(costs.get(line.menuId)) * num(line.qty);
  }
  return total;
}

// Dishes ranked by quantity sold, largest first; equal quantities keep menu order.
function popularDishes(orders) {
  const sold = new Map();
  for (const order of orders) {
    for (const line of list(order.items)) sold.set(line.menuId, num(sold.get(line.menuId)) + num(line.qty));
  }
  return list(state.menuItems)
    .map((dish) => ({ dish, sold: num(sold.get(dish.id)) }))
    .sort((a, b) => b.sold - a.sold)
    .slice(0, POPULAR_DISH_LIMIT);
}

function reportFigures() {
  const orders = salesOrders();
  const dueByCustomer = customerDues();
  const dueBySupplier = supplierDues();
  const day = today();
  const figures = {
    sales: sum(orders, (o) => o.total),
    collected: sum(orders, (o) => o.paid),
    purchases: sum(list(state.purchases), (p) => p.total),
    reservationsToday: list(state.reservations).filter((r) => r.date === day && r.status !== 'বাতিল').length,
    customerDues: sum(list(state.customers), (c) => dueByCustomer.get(c.id)),
    supplierDues: sum(list(state.suppliers), (s) => dueBySupplier.get(s.id)),
    foodCost: estimatedFoodCost(orders),
    expenses: sum(list(state.expenses), (x) => x.amount),
    popular: popularDishes(orders),
  };
  figures.profit = figures.sales - figures.foodCost - figures.expenses;
  return figures;
}

// --- Page --------------------------------------------------------------------

function reportLine(label, value) {
  return `<div class="reportline"><span>${label}</span><b>${value}</b></div>`;
}

function orderSummaryRow(o) {
  return `<tr><td>${esc(o.invoice)}</td><td>${fmtDate(o.date)}</td><td>${esc(o.type)}</td><td>${esc(o.customer)}</td>
    <td>${money(o.total)}</td><td>${money(num(o.total) - num(o.paid))}</td><td>${esc(o.status)}</td></tr>`;
}

function renderReports(el) {
  setActions(actionBtn('csvBtn', 'CSV বিক্রয় রিপোর্ট', 'secondary')
    + '<button type="button" class="secondary" onclick="window.print()">প্রিন্ট</button>');
  bindButton('csvBtn', () => exportCSV());
  const f = reportFigures();
  el.innerHTML = `
    <div class="grid g4">
      ${stat('মোট বিক্রয়', money(f.sales), 'বাতিল বাদে', 'var(--green)')}
      ${stat('আদায়', money(f.collected), 'অর্ডার থেকে')}
      ${stat('ক্রয়', money(f.purchases), 'কাঁচামাল')}
      ${stat('আজকের রিজার্ভেশন', String(f.reservationsToday), 'টেবিল বুকিং')}
    </div>
    <div class="grid g2" style="margin-top:10px">
      <div class="card"><h3>বাকি হিসাব</h3>
        ${reportLine('ক্রেতা বাকি', money(f.customerDues))}
        ${reportLine('সাপ্লায়ার বাকি', money(f.supplierDues))}
        ${reportLine('খাবারের আনুমানিক Cost', money(f.foodCost))}
        ${reportLine('অন্যান্য খরচ', money(f.expenses))}
        ${reportLine('আনুমানিক লাভ', money(f.profit))}
      </div>
      <div class="card"><h3>জনপ্রিয় খাবার</h3>
        ${f.popular.map((p) => reportLine(esc(p.dish.name), `${qty(p.sold)} বিক্রি`)).join('')}
      </div>
    </div>
    <div class="card" style="margin-top:10px"><h3>অর্ডার সারাংশ</h3>
      ${table(['চালান', 'তারিখ', 'ধরন', 'ক্রেতা', 'মোট', 'বাকি', 'স্ট্যাটাস'], list(state.orders), orderSummaryRow)}
    </div>`;
}

// --- Sales CSV -----------------------------------------------------------------

// A number in positional decimal form with the fewest digits that read back as
// the same number: String() already picks those digits, but writes very large
// and very small numbers with an exponent, which is undone here.
function plainNumber(n) {
  const text = String(n);
  const m = /^(-?)(\d+)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!m) return text;
  const [, sign, whole, fraction = '', exponent] = m;
  const digits = whole + fraction;
  const point = whole.length + Number(exponent);
  if (point <= 0) return `${sign}0.${'0'.repeat(-point)}${digits}`;
  if (point >= digits.length) return sign + digits + '0'.repeat(point - digits.length);
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}

function csvText(value) {
  if (value == null) return '';
  if (typeof value === 'number') return Number.isFinite(value) ? plainNumber(value) : '';
  return String(value);
}

function csvCell(value) {
  return `"${csvText(value).replace(/"/g, '""')}"`;
}

function orderItemsText(order) {
  return list(order.items).map((line) => `${csvText(line.name)} x ${csvText(line.qty)}`).join('; ');
}

function orderCsvCells(o) {
  return [o.invoice, o.date, o.time, o.type, o.table, o.customer, orderItemsText(o),
    o.total, o.paid, num(o.total) - num(o.paid), o.status];
}

// The whole CSV text: byte-order mark, every cell quoted, rows joined by LF
// with no line end after the last row.
function salesCsvText() {
  const rows = [CSV_HEADERS, ...list(state.orders).map(orderCsvCells)];
  return '\uFEFF' + rows.map((cells) => cells.map(csvCell).join(',')).join('\n');
}

function exportCSV() {
  const blob = new Blob([salesCsvText()], { type: 'text/csv' });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = CSV_FILE_NAME;
  document.body.appendChild(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

registerPage('reports', renderReports);
registerQuickAction('report', () => openPage('reports'));
