// Array literals, element writes, length, nested arrays, a sort by hand, for-in.
var a = [5, 3, 8, 1, 9, 2];
print(a.length, a[0], a[5], typeof a[6]);
a[5] = 7;
print(a.length, a[5]);
function joined(arr) {
    var s = '';
    for (var i = 0; i < arr.length; i++) {
        if (i > 0) s += ',';
        s += arr[i];
    }
    return s;
}
function bubble(arr) {
    var n = arr.length;
    for (var i = 0; i < n; i++) {
        for (var j = 0; j < n - 1 - i; j++) {
            if (arr[j] > arr[j + 1]) {
                var t = arr[j];
                arr[j] = arr[j + 1];
                arr[j + 1] = t;
            }
        }
    }
    return arr;
}
print(joined(bubble(a)));
var grid = [[1, 2, 3], [4, 5, 6], [7, 8, 9]];
var diag = 0;
for (var i = 0; i < 3; i++) diag += grid[i][i];
print(diag, grid[1][2], grid.length, grid[2].length);
var keys = '';
for (var k in ['p', 'q', 'r']) keys += k;
print(keys);
var vals = '';
var arr = ['x', 'y', 'z'];
for (var k2 in arr) vals += arr[k2];
print(vals);
var squares = [0, 0, 0, 0, 0, 0, 0, 0, 0, 0];
for (var s = 0; s < 10; s++) squares[s] = s * s;
print(joined(squares), squares.length);
var words = ['pear', 'apple', 'fig', 'banana'];
print(joined(bubble(words)));
var mixed = [1, 'two', [3], {four: 4}];
print(mixed[1], mixed[2][0], mixed[3].four);
var counts = [0, 0, 0];
var data = [0, 1, 2, 1, 1, 0, 2, 2, 2];
for (var d = 0; d < data.length; d++) counts[data[d]]++;
print(joined(counts));
