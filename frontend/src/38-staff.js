// ===========================================================================
// Employees and expenses
//
// Staff are listed with their salary (shown only; it enters no total). The POS
// offers as waiters only employees who are active and have the waiter role.
// Expenses feed the status summary and the reports.
// ===========================================================================

const EMPLOYEE_ROLES = ['ম্যানেজার', 'ক্যাশিয়ার', 'শেফ', 'সহকারী শেফ', 'ওয়েটার', 'ডেলিভারি', 'ক্লিনার', 'অন্যান্য'];
const EMPLOYEE_STATUSES = ['চালু', 'ছুটিতে', 'বন্ধ'];
const EXPENSE_CATEGORIES = ['গ্যাস', 'বিদ্যুৎ', 'ভাড়া', 'বেতন', 'পরিবহন', 'মেরামত', 'পরিষ্কার', 'অন্যান্য'];

// --- Lists -----------------------------------------------------------------

function renderEmployees(el) {
  setActions(actionBtn('addEmp', '+ কর্মচারী'));
  bindButton('addEmp', () => employeeForm());
  el.innerHTML = table(['কোড', 'নাম', 'পদ', 'ফোন', 'বেতন', 'যোগদান', 'স্ট্যাটাস', 'অ্যাকশন'], list(state.employees), (e) => `<tr>
    <td>${esc(e.code)}</td><td>${esc(e.name)}</td><td>${esc(e.role)}</td><td>${esc(e.phone)}</td>
    <td>${money(e.salary)}</td><td>${fmtDate(e.joinDate)}</td>
    <td>${tag(e.status, e.status === 'চালু' ? 'ok' : 'warn')}</td>
    <td>${actionRow(editBtn('employeeForm', 'employees', e.id), delBtn('employees', e.id))}</td>
  </tr>`);
}

function renderExpenses(el) {
  setActions(actionBtn('addExpense', '+ খরচ'));
  bindButton('addExpense', () => expenseForm());
  el.innerHTML = table(['তারিখ', 'ক্যাটাগরি', 'বিবরণ', 'টাকা', 'নোট', 'অ্যাকশন'], list(state.expenses), (x) => `<tr>
    <td>${fmtDate(x.date)}</td><td>${esc(x.category)}</td><td>${esc(x.title)}</td>
    <td>${money(x.amount)}</td><td>${esc(x.note)}</td>
    <td>${actionRow(editBtn('expenseForm', 'expenses', x.id), delBtn('expenses', x.id))}</td>
  </tr>`);
}

// --- Forms -----------------------------------------------------------------

function newEmployee() {
  return {
    id: uid('E'), code: proposedCode('EMP-', list(state.employees), 3), name: '', role: 'ওয়েটার', phone: '',
    salary: 0, joinDate: today(), status: 'চালু', note: '',
  };
}

function employeeForm(record) {
  const emp = record || newEmployee();
  const body = field('কোড', 'code', emp.code)
    + field('নাম', 'name', emp.name)
    + selectField('পদ', 'role', EMPLOYEE_ROLES, emp.role)
    + field('ফোন', 'phone', emp.phone)
    + field('বেতন', 'salary', emp.salary, 'number')
    + field('যোগদানের তারিখ', 'joinDate', emp.joinDate, 'date')
    + selectField('স্ট্যাটাস', 'status', EMPLOYEE_STATUSES, emp.status)
    + textareaField('নোট', 'note', emp.note);
  modal(record ? 'কর্মচারী এডিট' : 'নতুন কর্মচারী', body, (fd) => upsert('employees', {
    ...emp,
    code: formText(fd, 'code'),
    name: formText(fd, 'name'),
    role: formText(fd, 'role'),
    phone: formText(fd, 'phone'),
    salary: num(fd.get('salary')),
    joinDate: formText(fd, 'joinDate'),
    status: formText(fd, 'status'),
    note: formText(fd, 'note'),
  }));
}

function newExpense() {
  return { id: uid('X'), date: today(), category: 'গ্যাস', title: '', amount: 0, note: '' };
}

function expenseForm(record) {
  const expense = record || newExpense();
  const body = field('তারিখ', 'date', expense.date, 'date')
    + selectField('ক্যাটাগরি', 'category', EXPENSE_CATEGORIES, expense.category)
    + field('খরচের নাম', 'title', expense.title)
    + field('টাকা', 'amount', expense.amount, 'number')
    + textareaField('নোট', 'note', expense.note);
  modal(record ? 'খরচ এডিট' : 'নতুন খরচ', body, (fd) => upsert('expenses', {
    ...expense,
    date: formText(fd, 'date'),
    category: formText(fd, 'category'),
    title: formText(fd, 'title'),
    amount: num(fd.get('amount')),
    note: formText(fd, 'note'),
  }));
}

registerPage('employees', renderEmployees);
registerPage('expenses', renderExpenses);
