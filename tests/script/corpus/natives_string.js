// String natives that behave as node's do.
var s = 'Hello, script world';
print(s.length, s.charAt(4), s.charAt(99) == '', s.charCodeAt(0));
print(s.indexOf('o'), s.indexOf('o', 5), s.indexOf('zz'), s.lastIndexOf('o'), s.lastIndexOf('o', 10));
print(s.slice(7), s.slice(-5), s.slice(7, -6), s.substring(5, 0), s.substring(7, 13));
print(s.toUpperCase(), s.toLowerCase());
print('a'.concat('b', 1, 2), String(12) + String(true));
print('x=1'.replace('1', 'one'), 'abc'.search('c'));
var parts = 'a,b,,c'.split(',');
print(parts.length, parts[0], parts[1], parts[2] == '', parts[3]);
print('  padded  '.trim() + '|');
print(String.fromCharCode(72, 105), 'abc'.localeCompare('abc'));
var word = '';
for (var i = 0; i < 26; i++)
    word = word.concat(String.fromCharCode(97 + i));
print(word, word.length, word.indexOf('xyz'));
var t = new String('wrapped');
print(t.length, t.valueOf(), t.toString(), typeof t, typeof t.valueOf());
