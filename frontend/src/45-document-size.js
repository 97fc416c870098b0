// ===========================================================================
// Document size: the launcher refuses a document longer than
// DOCUMENT_LIMIT_BYTES, and a year of orders with a few large dish photos can
// get there. Past three quarters of that limit the dashboard and the settings
// page show a warning with the size and what to do about it.
//
// The size is the compact JSON of the document in UTF-8 bytes, as it goes to
// the launcher. It is measured once per save or load, not at every drawing:
// the cached figure is kept until the save counter moves or the document
// object is replaced (load, restore, demo reset).
// ===========================================================================

const DOCUMENT_WARN_SHARE = 0.75;
const DOCUMENT_WARN_BYTES = Math.floor(DOCUMENT_LIMIT_BYTES * DOCUMENT_WARN_SHARE);
const MEGABYTE = 1024 * 1024;
const SIZE_FORMAT = new Intl.NumberFormat('bn-BD', { minimumFractionDigits: 1, maximumFractionDigits: 1 });
const WHOLE_FORMAT = new Intl.NumberFormat('bn-BD', { maximumFractionDigits: 0 });

let documentSizeCache = { doc: null, save: -1, bytes: 0 };

// UTF-8 length of the document's compact JSON; 0 when it cannot be written.
function measureDocumentBytes(doc) {
  try {
    return new TextEncoder().encode(JSON.stringify(doc)).length;
  } catch {
    return 0;
  }
}

function documentBytes() {
  if (documentSizeCache.doc !== state || documentSizeCache.save !== saveCounter) {
    documentSizeCache = { doc: state, save: saveCounter, bytes: measureDocumentBytes(state) };
  }
  return documentSizeCache.bytes;
}

function megabytes(bytes) {
  return `${SIZE_FORMAT.format(bytes / MEGABYTE)} MB`;
}

// The warning markup, or '' while the document is comfortably small.
function documentSizeNotice() {
  const bytes = documentBytes();
  if (bytes <= DOCUMENT_WARN_BYTES) return '';
  const limit = `${WHOLE_FORMAT.format(DOCUMENT_LIMIT_BYTES / MEGABYTE)} MB`;
  const share = WHOLE_FORMAT.format(Math.floor((bytes / DOCUMENT_LIMIT_BYTES) * 100));
  const over = bytes > DOCUMENT_LIMIT_BYTES
    ? 'সীমা ছাড়িয়ে গেছে, তাই নতুন কোনো পরিবর্তন সংরক্ষণ হচ্ছে না।'
    : `সীমার ${share}% ভরে গেছে; সীমা ছাড়ালে নতুন কোনো পরিবর্তন আর সংরক্ষণ হবে না।`;
  return `<div class="notice danger" id="documentSizeNotice" style="margin-bottom:10px">⚠️ ডেটার আকার ${megabytes(bytes)} — সংরক্ষণের সীমা ${limit}। ${over}`
    + ' এখনই উপরের "ব্যাকআপ" বাটনে চাপ দিয়ে ব্যাকআপ নিন।'
    + ' সাধারণত খাবারের বড় ছবি বা লোগোর কারণে ডেটা বড় হয় — বড় ছবিগুলো সরিয়ে দিন বা ছোট ছবি দিন।</div>';
}
