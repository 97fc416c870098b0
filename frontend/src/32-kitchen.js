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

function renderKitchen(el) {
  const queue = list(state.orders).filter((o) => isRecord(o) && isRunningOrder(o));
  el.innerHTML = queue.length
    ? `<div class="cards-list">${queue.map(kitchenCard).join('')}</div>`
    : empty('কিচেন কিউ খালি');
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
