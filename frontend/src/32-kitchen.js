// ===========================================================================
// Kitchen queue: one card per running order, newest first, with a status
// choice that is saved at once and decides whether the order's table is busy
// or free.
// ===========================================================================

function kitchenDetailLine(o) {
  const parts = [esc(o.time || ''), esc(o.type)];
  if (o.table) parts.push(esc(o.table));
  if (o.waiter) parts.push(`ওয়েটার: ${esc(o.waiter)}`);
  return parts.join(' · ');
}

function kitchenCard(o) {
  const items = list(o.items)
    .map((it) => `<div class="reportline"><span>${esc(it.name)}</span><b>× ${qty(it.qty)}</b></div>`)
    .join('');
  const options = ORDER_STATUSES.map(
    (s) => `<option value="${esc(s)}"${s === o.status ? ' selected' : ''}>${esc(s)}</option>`,
  ).join('');
  return `<div class="stock-card">
    <div class="big">${esc(o.invoice)}</div>
    <div class="small">${kitchenDetailLine(o)}</div>
    <div style="margin:8px 0">${items}</div>
    <div class="notice">${esc(o.note) || 'কোন বিশেষ নোট নেই'}</div>
    <select style="margin-top:8px" onchange="updateOrderStatus(${jsArg(o.id)}, this.value)">${options}</select>
  </div>`;
}

// A kitchen only ever works on a few orders at once, but orders left open
// pile up; the queue is drawn a page of cards at a time like the lists, and
// "আরও দেখুন" appends the next page.
const KITCHEN_PAGE_SIZE = 48;
let kitchenQueue = { orders: [], shown: 0 };

function nextKitchenCards() {
  const { orders, shown } = kitchenQueue;
  const end = Math.min(orders.length, shown + KITCHEN_PAGE_SIZE);
  kitchenQueue.shown = end;
  return orders.slice(shown, end).map(kitchenCard).join('');
}

function hasMoreKitchenCards() {
  return kitchenQueue.shown < kitchenQueue.orders.length;
}

function showMoreKitchenCards() {
  const cards = $('#kitchenCards');
  if (cards) cards.insertAdjacentHTML('beforeend', nextKitchenCards());
  if (!cards || !hasMoreKitchenCards()) $('#kitchenMore')?.remove();
}

function renderKitchen(el) {
  const queue = list(state.orders).filter((o) => isRecord(o) && isRunningOrder(o));
  if (!queue.length) {
    el.innerHTML = empty('কিচেন কিউ খালি');
    return;
  }
  kitchenQueue = { orders: queue, shown: 0 };
  const cards = nextKitchenCards();
  const more = hasMoreKitchenCards()
    ? '<button type="button" class="secondary more" id="kitchenMore">আরও দেখুন</button>'
    : '';
  el.innerHTML = `<div class="cards-list" id="kitchenCards">${cards}</div>${more}`;
  bindButton('kitchenMore', showMoreKitchenCards);
}

// Sets an order's status (nothing else of it) and lets its table follow.
async function updateOrderStatus(id, status) {
  const order = findRecord('orders', id);
  if (!order) return;
  order.status = String(status);
  const orderTable = order.tableId ? findRecord('tables', order.tableId) : null;
  if (orderTable) orderTable.status = tableStatusForOrder(order.status);
  await saveChanges('স্ট্যাটাস আপডেট হয়েছে');
}

registerPage('kitchen', renderKitchen);
