// An object used as a dictionary: thousands of keys added, read, overwritten
// and deleted, with lookups of keys that are absent.
var counts = {};
var words = 0;
for (var i = 0; i < 5000; i++) {
    var key = 'k' + (i * 7919 % 3001);
    if (counts[key] == undefined)
        counts[key] = 0;
    counts[key] = counts[key] + 1;
    words++;
}
var distinct = 0, twice = 0, total = 0;
for (var name in counts) {
    distinct++;
    total += counts[name];
    if (counts[name] == 2)
        twice++;
}
print('words', words, 'distinct', distinct, 'twice', twice, 'total', total);
for (var j = 0; j < 3001; j += 3)
    delete counts['k' + j];
var left = 0;
for (var n in counts)
    left++;
print('after deleting every third key', left);
print('k1', counts.k1, 'k3', counts.k3, 'missing', counts['nope'] == undefined);
counts.k3 = 'back';
print('k3 again', counts.k3);
var index = {};
for (var m = 0; m < 2000; m++)
    index['id' + m] = m * 2;
var sum = 0;
for (var m = 0; m < 2000; m += 7)
    sum += index['id' + m];
print('sum', sum, 'absent', index.id2000 == undefined);
