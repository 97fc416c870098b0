'use strict';
// Writes large, realistic state documents for the page benchmark:
//   busy-year.json   one busy year of a restaurant (36,500 orders)
//   limit-20mib.json the newest part of that year that fits just under 20 MiB
// Usage: node bench/pages/generate.js [output folder, default bench/pages/data]
const fs = require('node:fs');
const path = require('node:path');

const LIMIT = 20971520;
let seedValue = 20260926;
function rand() {
  seedValue = (seedValue * 1103515245 + 12345) % 2147483648;
  return seedValue / 2147483648;
}
const pick = (items) => items[Math.floor(rand() * items.length)];
const between = (lo, hi) => lo + Math.floor(rand() * (hi - lo + 1));
const pad = (n, w) => String(n).padStart(w, '0');
const dayOf = (i) => new Date(Date.UTC(2025, 0, 1) + i * 86400000).toISOString().slice(0, 10);

const FIRST = ['তানভীর', 'সাবরিনা', 'রাকিব', 'নুসরাত', 'মাহমুদ', 'ফারজানা', 'আরিফ', 'সুমাইয়া', 'জাহিদ', 'তাসলিমা'];
const LAST = ['আহমেদ', 'হোসেন', 'ইসলাম', 'রহমান', 'চৌধুরী', 'সরকার', 'খান', 'মিয়া'];
const TOWNS = ['ধানমন্ডি, ঢাকা', 'মিরপুর, ঢাকা', 'উত্তরা, ঢাকা', 'চকবাজার, চট্টগ্রাম', 'জিন্দাবাজার, সিলেট'];
const DISHES = ['কাচ্চি বিরিয়ানি', 'চিকেন বিরিয়ানি', 'গরুর ভুনা', 'সাদা ভাত', 'ডাল', 'চিকেন গ্রিল', 'মিনারেল ওয়াটার', 'ইলিশ ভাজা', 'বেগুন ভর্তা', 'মোরগ পোলাও', 'ফিরনি', 'বোরহানি'];
const CATS = ['ভাত', 'বিরিয়ানি', 'কারি', 'ভর্তা', 'ভাজি', 'গ্রিল', 'নাস্তা', 'মিষ্টি', 'পানীয়', 'অন্যান্য'];
const ORDER_STATUS = ['সম্পন্ন', 'সম্পন্ন', 'সম্পন্ন', 'সম্পন্ন', 'বাতিল', 'নতুন', 'রান্না চলছে'];
const phone = () => `01${between(3, 9)}${pad(between(0, 99999999), 8)}`;
const person = () => `${pick(FIRST)} ${pick(LAST)}`;

function busyYear() {
  const settings = {
    businessName: 'Vontrel Kelmora', tagline: 'খাবার হোটেল • রেস্টুরেন্ট • POS • কিচেন • হিসাব',
    address: 'বাড়ি ১২, রোড ৫, ধানমন্ডি, ঢাকা ১২০৫', owner: 'মোহাম্মদ রফিকুল ইসলাম', phone: '01819-456723',
    whatsapp: '01819-456723', email: '', website: 'https://vontrelsoft.com/kelmora', tradeLicense: '', vatNo: '',
    invoiceNote: 'আমাদের খাবার হোটেল ও রেস্টুরেন্টে আসার জন্য ধন্যবাদ। আবার আসবেন।', logo: '',
    lowStock: 10, vatPercent: 5, servicePercent: 0,
  };
  const menuItems = Array.from({ length: 60 }, (_, i) => ({
    id: `MI-${i + 1}`, code: `FD-${pad(i + 1, 3)}`, name: DISHES[i % DISHES.length] + (i < DISHES.length ? '' : ` ${Math.floor(i / DISHES.length) + 1}`), category: pick(CATS),
    price: between(25, 450), cost: between(10, 300), status: i % 13 === 0 ? 'বন্ধ' : 'চালু', photo: '',
    recipe: 'চাল, মাংস, পেঁয়াজ, মসলা', note: '১ প্লেট',
  }));
  const tables = Array.from({ length: 24 }, (_, i) => ({
    id: `T-${i + 1}`, name: `টেবিল ${pad(i + 1, 2)}`, area: pick(['ফ্যামিলি হল', 'সাধারণ হল', 'কেবিন']), seats: pick([2, 4, 6, 8]),
    status: pick(['খালি', 'খালি', 'ব্যস্ত', 'রিজার্ভ']), note: '',
  }));
  const customers = Array.from({ length: 500 }, (_, i) => ({ id: `C-${i + 1}`, name: person(), phone: phone(), address: pick(TOWNS), note: i % 7 ? '' : 'নিয়মিত ক্রেতা' }));
  const suppliers = Array.from({ length: 40 }, (_, i) => ({ id: `SP-${i + 1}`, name: `${pick(LAST)} ট্রেডার্স ${i + 1}`, phone: phone(), address: pick(TOWNS), type: pick(['চাল ও মসলা', 'মাংস', 'সবজি', 'তেল']), note: '' }));
  const ingredients = Array.from({ length: 300 }, (_, i) => ({
    id: `IG-${i + 1}`, code: `ST-${pad(i + 1, 3)}`, name: `কাঁচামাল ${i + 1}`, category: pick(['চাল', 'মাংস', 'মাছ', 'সবজি', 'ডাল', 'তেল', 'মসলা']),
    unit: pick(['কেজি', 'লিটার', 'পিস', 'প্যাকেট']), openingStock: between(0, 80), minStock: between(0, 20), purchasePrice: between(20, 900), note: '',
  }));
  const employees = Array.from({ length: 20 }, (_, i) => ({
    id: `E-${i + 1}`, code: `EMP-${pad(i + 1, 3)}`, name: person(), role: i < 8 ? 'ওয়েটার' : pick(['শেফ', 'ক্যাশিয়ার', 'ক্লিনার', 'ম্যানেজার']),
    phone: phone(), salary: between(12, 40) * 1000, joinDate: dayOf(-between(30, 900)), status: 'চালু', note: '',
  }));
  const orders = [];
  for (let i = 0; i < 36500; i += 1) {
    const items = Array.from({ length: between(2, 4) }, () => {
      const dish = pick(menuItems);
      return { menuId: dish.id, name: dish.name, qty: between(1, 4), rate: dish.price };
    });
    const subtotal = items.reduce((s, l) => s + l.qty * l.rate, 0);
    const discount = rand() < 0.2 ? between(5, 50) : 0;
    const vat = ((subtotal - discount) * 5) / 100;
    const total = Math.max(0, subtotal - discount + vat);
    const table = rand() < 0.6 ? pick(tables) : null;
    const customer = rand() < 0.3 ? pick(customers) : null;
    const dineIn = table !== null;
    const waiter = dineIn ? employees[between(0, 7)] : { id: '', name: '' };
    orders.push({
      id: `O-${(1700000000000 + i * 864000).toString(36)}-${pad(i, 5)}`, invoice: `KMS-${pad(i + 1, 4)}`, date: dayOf(Math.floor(i / 100)),
      time: `${pad(between(11, 22), 2)}:${pad(between(0, 59), 2)}`, type: dineIn ? 'ডাইন-ইন' : pick(['পার্সেল', 'ডেলিভারি']),
      tableId: table ? table.id : '', table: table ? table.name : '', customerId: customer ? customer.id : '', customer: customer ? customer.name : 'ওয়াক-ইন',
      waiterId: waiter.id, waiter: waiter.name, guests: between(1, 6), items, subtotal, discount, vat, service: 0, total,
      paid: rand() < 0.9 ? total : Math.floor(total / 2), status: pick(ORDER_STATUS), note: rand() < 0.1 ? 'ঝাল কম' : '',
    });
  }
  orders.reverse();
  const purchases = Array.from({ length: 5000 }, (_, i) => {
    const ing = pick(ingredients);
    const sup = pick(suppliers);
    const q = between(1, 50);
    const rate = ing.purchasePrice;
    return {
      id: `PU-${pad(i, 5)}`, invoice: `KMP-${pad(i + 1, 4)}`, date: dayOf(Math.floor(i / 14)), ingredientId: ing.id, ingredient: ing.name,
      supplierId: sup.id, supplier: sup.name, qty: q, unit: ing.unit, rate, total: q * rate, paid: rand() < 0.8 ? q * rate : 0, note: '',
    };
  }).reverse();
  const losses = Array.from({ length: 2000 }, (_, i) => {
    const ing = pick(ingredients);
    return { id: `L-${pad(i, 5)}`, date: dayOf(Math.floor(i / 6)), ingredientId: ing.id, ingredient: ing.name, type: pick(['নষ্ট', 'রান্নাঘর ওয়েস্ট', 'অন্যান্য']), qty: between(1, 3), unit: ing.unit, note: 'পচে গেছে' };
  }).reverse();
  const payments = Array.from({ length: 3000 }, (_, i) => {
    const toSupplier = rand() < 0.4;
    const party = toSupplier ? pick(suppliers) : pick(customers);
    return { id: `PAY-${pad(i, 5)}`, date: dayOf(Math.floor(i / 9)), type: toSupplier ? 'supplier' : 'customer', partyId: party.id, party: party.name, amount: between(100, 5000), method: pick(['ক্যাশ', 'বিকাশ', 'নগদ', 'ব্যাংক']), note: '' };
  }).reverse();
  const reservations = Array.from({ length: 1200 }, (_, i) => {
    const table = pick(tables);
    const customer = pick(customers);
    return {
      id: `R-${pad(i, 5)}`, code: `RSV-${pad(i + 1, 4)}`, date: dayOf(Math.floor(i / 3.3)), time: '19:30', tableId: table.id, table: table.name,
      customerId: customer.id, customer: customer.name, phone: customer.phone, guests: between(2, 8), occasion: pick(['জন্মদিন', 'ফ্যামিলি ডিনার', '']),
      advance: between(0, 10) * 100, status: pick(['নিশ্চিত', 'সম্পন্ন', 'বাতিল']), note: '',
    };
  }).reverse();
  const expenses = Array.from({ length: 1500 }, (_, i) => ({
    id: `X-${pad(i, 5)}`, date: dayOf(Math.floor(i / 4)), category: pick(['গ্যাস', 'বিদ্যুৎ', 'ভাড়া', 'বেতন', 'পরিবহন']), title: 'দৈনিক খরচ', amount: between(100, 20000), note: '',
  })).reverse();
  return { version: 1, settings, menuItems, tables, reservations, ingredients, suppliers, customers, purchases, orders, payments, losses, employees, expenses };
}

// The newest part of a document that stays at or under maxBytes: orders lose
// their oldest records first (the order list is newest first).
function newestPart(doc, maxBytes) {
  const out = { ...doc, orders: doc.orders.slice() };
  const orderBytes = (o) => Buffer.byteLength(JSON.stringify(o)) + 1;
  let size = Buffer.byteLength(JSON.stringify(out));
  while (size > maxBytes && out.orders.length) size -= orderBytes(out.orders.pop());
  return out;
}

// The busy year in this format is larger than the launcher accepts, so the
// document at the limit keeps the newest orders that fit under 20 MiB.
function atLimit(doc) {
  return newestPart(doc, LIMIT - 1024);
}

function main() {
  const dir = path.resolve(process.argv[2] || path.join(__dirname, 'data'));
  fs.mkdirSync(dir, { recursive: true });
  const year = busyYear();
  const yearText = JSON.stringify(year);
  fs.writeFileSync(path.join(dir, 'busy-year.json'), yearText);
  const limitText = JSON.stringify(atLimit(year));
  fs.writeFileSync(path.join(dir, 'limit-20mib.json'), limitText);
  console.log(`busy-year.json   ${Buffer.byteLength(yearText)} bytes, ${year.orders.length} orders`);
  console.log(`limit-20mib.json ${Buffer.byteLength(limitText)} bytes (limit ${LIMIT}), ${JSON.parse(limitText).orders.length} orders`);
}

if (require.main === module) main();
module.exports = { busyYear, newestPart, atLimit, LIMIT };
