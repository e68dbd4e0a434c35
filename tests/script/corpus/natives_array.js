// Array natives that behave as node's do (no holes, null or undefined elements).
var a = [5, 3, 9, 1];
print(a.length, a.join('-'), a.join(), a.toString());
print(a.push(7, 2), a.length, a.pop(), a.length);
print(a.shift(), a.join(' '));
print(a.reverse().join(' '));
print(a.slice(1).join(' '), a.slice(-2).join(' '), a.slice(1, -1).join(' '));
print(a.concat([10, 11], 12).join(' '));
print([10, 9, 1, 100].sort().join(' '));
print(['pear', 'apple', 'fig'].sort().join(' '));
print([3, 1, 2].sort(function (x, y) { return x - y; }).join(' '));
print([3, 1, 2].sort(function (x, y) { return y - x; }).join(' '));
var b = new Array(3);
print(b.length);
var c = Array(1, 2);
print(c.length, c[0] + c[1]);
var d = [1, 2, 3];
d.length = 1;
print(d.length, d.join('+'));
d[4] = 5;
print(d.length);
var big = [];
for (var i = 0; i < 2000; i++)
    big.push(i);
var sum = 0;
for (var j = 0; j < big.length; j++)
    sum += big[j];
print(big.length, sum, big[1999], big.pop(), big.length);
