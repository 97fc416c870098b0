// ===========================================================================
// Dashboard: the start page and the fallback page. Today's sales and dues,
// running orders, today's reservations, a kitchen preview, low stock, the
// latest orders and the state of every table. Read-only.
// ===========================================================================

const DASHBOARD_PREVIEW_LIMIT = 7;
const DASHBOARD_RECENT_LIMIT = 6;

function dashboardFigures() {
  const day = today();
  const levels = stockLevels();
  const orders = [...recordsOf('orders')];
  return {
    orders,
    todaysOrders: orders.filter((o) => o.date === day && isSale(o)),
    running: orders.filter(isRunningOrder),
    todaysReservations: [...recordsOf('reservations')].filter((r) => r.date === day && isOpenStatus(r)),
    // Only the ingredient's own minimum counts here (none means 0).
    low: [...recordsOf('ingredients')]
      .map((ingredient) => ({ ingredient, stock: levels.get(ingredient.id) ?? 0 }))
      .filter(({ ingredient, stock }) => stock <= num(ingredient.minStock)),
  };
}

// Notices about the document itself, above the figures.
function dashboardNotices() {
  return documentSizeNotice();
}

function dashboardStats(f) {
  return `<div class="grid g4">
    ${stat('আজকের বিক্রয়', money(sum(f.todaysOrders, (o) => o.total)), `${f.todaysOrders.length}টি অর্ডার`, 'var(--green)')}
    ${stat('আজকের বাকি', money(sum(f.todaysOrders, (o) => num(o.total) - num(o.paid))), 'আদায়যোগ্য', 'var(--red)')}
    ${stat('চলমান অর্ডার', String(f.running.length), 'কিচেন/সার্ভিস', 'var(--gold)')}
    ${stat('আজকের রিজার্ভেশন', String(f.todaysReservations.length), 'টেবিল বুকিং')}
  </div>`;
}

function kitchenPreviewNotice(o) {
  const items = list(o.items).map((it) => `${esc(it.name)} × ${qty(it.qty)}`).join(', ');
  const tablePart = o.table ? ` · ${esc(o.table)}` : '';
  return `<div class="notice" style="margin-bottom:6px"><b>${esc(o.invoice)}</b> · ${esc(o.type)}${tablePart}` +
    `<br><span class="muted">${items}</span>` +
    `<br>${tag(o.status, o.status === 'প্রস্তুত' ? 'ok' : 'warn')}</div>`;
}

function lowStockNotice({ ingredient, stock }) {
  return `<div class="notice" style="margin-bottom:6px">\u26A0\uFE0F ${esc(ingredient.name)} — ${esc(unitQty(stock, ingredient.unit))}</div>`;
}

function dashboardCard(title, inner) {
  return `<div class="card"><h3>${title}</h3>${inner}</div>`;
}

function recentOrderRow(o) {
  return `<tr>
    <td>${esc(o.time || '')}</td>
    <td>${esc(o.invoice)}</td>
    <td>${esc(o.type)}</td>
    <td>${esc(o.table) || '—'}</td>
    <td>${money(o.total)}</td>
    <td>${money(num(o.total) - num(o.paid))}</td>
    <td>${tag(o.status, o.status === 'সম্পন্ন' ? 'ok' : 'warn')}</td>
  </tr>`;
}

function tableStateLine(t) {
  const cls = t.status === 'খালি' ? ' class="ok"' : t.status === 'ব্যস্ত' ? ' class="warn"' : '';
  return `<div class="reportline"><span>${esc(t.name)} · ${esc(t.seats)} সিট</span><b${cls}>${esc(t.status)}</b></div>`;
}

function renderDashboard(el) {
  const f = dashboardFigures();
  const preview = f.running.slice(0, DASHBOARD_PREVIEW_LIMIT);
  const low = f.low.slice(0, DASHBOARD_PREVIEW_LIMIT);
  el.innerHTML = `${dashboardNotices()}${dashboardStats(f)}
  <div class="grid g2" style="margin-top:10px">
    ${dashboardCard('কিচেন কিউ', preview.length ? preview.map(kitchenPreviewNotice).join('') : empty('চলমান অর্ডার নেই'))}
    ${dashboardCard('Low Stock সতর্কতা', low.length ? low.map(lowStockNotice).join('') : empty('Low Stock নেই'))}
  </div>
  <div class="grid g2" style="margin-top:10px">
    ${dashboardCard('সাম্প্রতিক অর্ডার', table(
      ['সময়', 'চালান', 'ধরন', 'টেবিল', 'মোট', 'বাকি', 'স্ট্যাটাস'],
      f.orders.slice(0, DASHBOARD_RECENT_LIMIT),
      recentOrderRow,
    ))}
    ${dashboardCard('টেবিল অবস্থা', [...recordsOf('tables')].map(tableStateLine).join(''))}
  </div>`;
}

registerPage('dashboard', renderDashboard);
