// with statements (sloppy mode in node), also left by break, continue and return.
var o = {a: 1, b: 2};
var a = 'global a';
with (o) { print(a + b); a = 10; }
print(o.a, a);
function f(obj) { with (obj) { return a * 2; } }
print(f({a: 21}), a);
var n = 0;
for (var i = 0; i < 3; i++) { with ({a: 5}) { n += a; if (i == 1) break; continue; } }
print(n, a);
var deep = {x: {y: {z: 'zed'}}};
with (deep.x) { with (y) { print(z); } }
