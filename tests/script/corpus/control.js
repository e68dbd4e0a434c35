// if/else, loops, break and continue with labels, switch, the conditional operator.
function classify(n) {
    if (n < 0) return 'negative';
    else if (n == 0) return 'zero';
    else return 'positive';
}
print(classify(-3), classify(0), classify(8));
var i = 0, s = 0;
while (i < 10) { s += i; i++; }
print(s);
var d = 0;
do { d += 2; } while (d < 7);
print(d);
var evens = '';
for (var k = 0; k < 10; k++) {
    if (k % 2) continue;
    if (k > 6) break;
    evens += k;
}
print(evens);
var pairs = 0;
outer: for (var a = 0; a < 5; a++) {
    for (var b = 0; b < 5; b++) {
        if (b > a) continue outer;
        if (a == 4) break outer;
        pairs++;
    }
}
print(pairs);
function name(n) {
    var r = '';
    switch (n) {
    case 1: r = 'one'; break;
    case 2: r = 'two';
    case 3: r += 'three'; break;
    default: r = 'many';
    }
    return r;
}
print(name(1), name(2), name(3), name(9));
function sw(x) { switch (x) { case '1': return 'text'; case 1: return 'number'; } return 'none'; }
print(sw(1), sw('1'), sw(true));
var t = 5 > 3 ? 'yes' : 'no';
print(t, 0 ? 'a' : 'b', '' ? 'a' : 'b', 'x' ? 'a' : 'b');
print(0 || 'fallback', 'first' || 'second', 1 && 'both', 0 && 'never');
var n = 0;
for (;;) { n++; if (n == 50) break; }
print(n);
var count = 0;
for (var x = 0; x < 3; x++) for (var y = 0; y < 3; y++) count += x * y;
print(count);
