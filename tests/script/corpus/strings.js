// Concatenation, comparison, length, escapes, building text in a loop.
var s = 'abc' + "def";
print(s, s.length);
print('a' + 1 + 2, 1 + 2 + 'a', 'x' + true + null);
print('b' < 'a', 'B' < 'a', 'abc' < 'abd', 'ab' < 'abc', '10' < '9');
print('tab\there', 'quote\'s', "dq\"s", 'back\\slash');
print('\x41\101\u0041', 'line1\nline2');
var built = '';
for (var i = 0; i < 20; i++) built += i % 10;
print(built, built.length);
var words = '';
var n = 0;
while (n < 5) { words = words + '<' + n + '>'; n++; }
print(words);
print('1' == 1, 'a' == 'a', 'a' != 'b', '2' != 2);
print(typeof 'x', typeof ('x' + 1));
var e = '';
print(e.length, !e, !'0');
