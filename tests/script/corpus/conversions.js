// Conversions both engines agree on, and loose equality without undefined/null mixes.
print('3' * '4', '3' + 4, '10' - 2, '8' / '2', true + 1, null + 1);
print(1 == '1', 0 == false, 1 == true, 2 == true, 'a' == 'a');
print(null == null, undefined == undefined, null == 0, '0' == false);
print(typeof 1, typeof 'a', typeof true, typeof null, typeof undefined, typeof {}, typeof print);
print(!0, !1, !'', !'a', !null, !undefined, !{});
print(10 < 9, '10' < '9', 10 < '9', 'a' < 'b');
var o = {valueOf: function () { return 7; }};
print(o + 1, o * 2, o == 7, o < 8);
var t = {toString: function () { return 'T'; }};
print('x' + t, t + 'y');
