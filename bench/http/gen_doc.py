# Writes a state-like JSON document of about the given size (bytes) to stdout.
import json, random, sys
size = int(sys.argv[1])
random.seed(7)
orders, n = [], 0
names = ["ভাত", "মুরগির ঝোল", "ডাল", "চা", "পরোটা", "কাবাব", "বিরিয়ানি", "ফিরনি"]
while n < size - 1000:
    o = {"id": "ord-%x-%05d" % (n, random.randint(0, 99999)), "invoice": "INV-%d" % len(orders),
         "date": "2024-%02d-%02d" % (random.randint(1, 12), random.randint(1, 28)),
         "status": random.choice(["সম্পন্ন", "রান্না হচ্ছে", "বাতিল"]),
         "items": [{"name": random.choice(names), "qty": random.randint(1, 5),
                    "price": round(random.uniform(20, 900), 2)} for _ in range(random.randint(1, 6))],
         "vat": 5, "service": 0, "note": "টেবিল %d" % random.randint(1, 30)}
    orders.append(o)
    n += len(json.dumps(o, ensure_ascii=False).encode()) + 1
doc = json.dumps({"version": 1, "settings": {"name": "খাবার ঘর"}, "orders": orders}, ensure_ascii=False)
sys.stdout.buffer.write(doc.encode())
