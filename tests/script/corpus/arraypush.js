// An array built by push, read back, sorted, shrunk by pop, and methods found
// on the prototype while the array is long.
var a = [];
for (var i = 0; i < 20000; i++)
    a.push((i * 7919) % 20011);
print('length', a.length, 'first', a[0], 'last', a[a.length - 1]);
var sum = 0;
for (var i = 0; i < a.length; i++)
    sum += a[i];
print('sum', sum);
a.sort(function (x, y) { return x - y; });
var sorted = true;
for (var i = 1; i < a.length; i++) {
    if (a[i - 1] > a[i])
        sorted = false;
}
print('sorted', sorted, 'min', a[0], 'max', a[a.length - 1]);
var popped = 0;
while (a.length > 15000)
    popped += a.pop();
print('popped', popped, 'length', a.length);
a.extra = 'named';
print('named', a.extra, 'join of slice', a.slice(0, 5).join('-'));
var b = [];
b.push(1, 2, 3);
b.push();
print('pushed several', b.length, b.join(','));
print('NaN is false', !!(0 / 0), (0 / 0) ? 'yes' : 'no', Boolean(0 / 0));
var n = 0;
for (; 0 / 0;) { n++; if (n > 3) break; }
print('NaN loop ran', n);
print('split empty', 'abc'.split('').join('|'), 'abc'.split('').length, ''.split('').length);
