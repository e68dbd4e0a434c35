var s = 0; for (var i = 0; i < 100; i++) { s += i; if (s > 50) continue; } while (s > 0) s -= 7; do { s++; } while (s < 3);
