// ===========================================================================
// Bill printing: a self-contained bill document in a window of its own, which
// starts the print dialog 350 ms after it is written. On screen the bill is an
// A4-style page; its print rules make it fit A4 as well as 80 mm and 58 mm
// receipt rolls, where Bengali has to reach paper through the browser.
// ===========================================================================

// Screen look of the bill, then the print rules. A roll printer reports its
// paper width as the page width, so narrow pages get receipt rules: no side
// margins to speak of, the header stacked, a compact table in black.
const BILL_STYLE = `
body{font-family:Arial,"Noto Sans Bengali",sans-serif;margin:30px;color:#111}
.head{display:flex;gap:16px;align-items:center;border-bottom:2px solid #0e7490;padding-bottom:14px}
.head img{width:80px;height:80px;object-fit:contain}
table{width:100%;border-collapse:collapse;margin-top:18px}
th,td{border:1px solid #bbb;padding:8px;text-align:left}
.r{text-align:right}
.note{margin-top:18px;font-size:12px}
@page{margin:12mm}
@media print{
  body{margin:0;color:#000;-webkit-print-color-adjust:exact;print-color-adjust:exact}
  thead{display:table-header-group}
  tr{break-inside:avoid}
}
@media print and (max-width:100mm){
  @page{margin:3mm 2mm}
  body{font-size:9pt;line-height:1.3}
  .head{display:block;text-align:center;border-bottom:1px dashed #000;padding-bottom:2mm}
  .head img{width:14mm;height:14mm}
  .head h2{font-size:12pt;margin:1mm 0}
  .head p{margin:0;font-size:8pt}
  h3{font-size:10pt;margin:2mm 0 1mm;text-align:center}
  body>p{margin:1mm 0;font-size:8pt}
  table{margin-top:2mm;font-size:8pt;table-layout:auto}
  th,td{border:0;border-bottom:1px solid #000;padding:1mm .6mm;vertical-align:top}
  tbody td:not(:first-child),thead th:not(:first-child){text-align:right;white-space:nowrap;padding-left:2mm}
  td:first-child{overflow-wrap:anywhere}
  .r{text-align:right}
  .note{margin-top:2mm;font-size:8pt;text-align:center}
}
@media print and (max-width:60mm){
  body{font-size:8pt}
  table{font-size:7pt}
  th,td{padding:.8mm .3mm}
  tbody td:not(:first-child),thead th:not(:first-child){padding-left:1.2mm}
  .head img{width:11mm;height:11mm}
}
`;

function billItemRow(it) {
  return `<tr><td>${esc(it.name)}</td><td>${qty(it.qty)}</td><td>${money(it.rate)}</td><td>${money(num(it.qty) * num(it.rate))}</td></tr>`;
}

function billSummaryRows(o) {
  const rows = [
    ['সাবটোটাল', money(o.subtotal)],
    ['ডিসকাউন্ট', money(o.discount)],
  ];
  if (num(o.vat) !== 0) rows.push(['VAT', money(o.vat)]);
  if (num(o.service) !== 0) rows.push(['Service', money(o.service)]);
  rows.push(['মোট', `<b>${money(o.total)}</b>`]);
  rows.push(['পরিশোধ', money(o.paid)]);
  rows.push(['বাকি', money(num(o.total) - num(o.paid))]);
  return rows.map(([label, amount]) => `<tr><th colspan="3" class="r">${label}</th><td>${amount}</td></tr>`).join('');
}

// The whole bill document of one order, as the bill window receives it.
function billDocument(o) {
  const s = state.settings;
  const vatLine = s.vatNo ? `<br>VAT/BIN: ${esc(s.vatNo)}` : '';
  const tablePart = o.table ? ` · ${esc(o.table)}` : '';
  return `<!doctype html>
<html lang="bn"><head><meta charset="UTF-8"><title>${esc(o.invoice)}</title>
<style>${BILL_STYLE}</style></head>
<body>
<div class="head"><img src="${esc(resolvedLogo())}" alt="">
<div><h2>${esc(s.businessName)}</h2><p>${esc(s.address)}<br>${esc(s.phone)}${vatLine}</p></div></div>
<h3>বিল ${esc(o.invoice)}</h3>
<p>${esc(fmtDate(o.date))} ${esc(o.time || '')} · ${esc(o.type)}${tablePart}<br>ক্রেতা: ${esc(o.customer)}</p>
<table><thead><tr><th>খাবার</th><th>পরিমাণ</th><th>দর</th><th>মোট</th></tr></thead>
<tbody>${list(o.items).map(billItemRow).join('')}${billSummaryRows(o)}</tbody></table>
<p class="note">${esc(s.invoiceNote)}</p>
<script>setTimeout(function(){window.print()},350)<\/script>
</body></html>`;
}

function printInvoice(id) {
  const order = findRecord('orders', id);
  if (!order) return;
  const win = window.open('', '_blank', 'width=760,height=820');
  if (!win) return; // pop-up blocked: nothing to print into
  win.document.open();
  win.document.write(billDocument(order));
  win.document.close();
}
