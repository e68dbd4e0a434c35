// Closures over locals and parameters, factories, immediately called functions.
function makeCounter(start) {
    var n = start;
    return function () { n = n + 1; return n; };
}
var c1 = makeCounter(0);
var c2 = makeCounter(100);
c1(); c1();
print(c1(), c2(), c1(), c2());
function adder(x) { return function (y) { return x + y; }; }
var add5 = adder(5);
print(add5(1), add5(10), adder(1)(2));
var fs = [];
function capture(i) { return function () { return i * 10; }; }
for (var i = 0; i < 4; i++) fs[i] = capture(i);
print(fs[0](), fs[1](), fs[2](), fs[3]());
print((function (a, b) { return a * b; })(6, 7));
var r = (function () { var hidden = 'secret'; return hidden.length; })();
print(r);
function outer() {
    var v = 'outer';
    function middle() {
        function inner() { return v + '!'; }
        return inner();
    }
    v = 'changed';
    return middle();
}
print(outer());
function account(balance) {
    return {
        deposit: function (x) { balance += x; return balance; },
        withdraw: function (x) { balance -= x; return balance; },
        get: function () { return balance; }
    };
}
var acc = account(10);
acc.deposit(5);
acc.withdraw(3);
print(acc.get());
function compose(f, g) { return function (x) { return f(g(x)); }; }
function inc(x) { return x + 1; }
function dbl(x) { return x * 2; }
print(compose(inc, dbl)(5), compose(dbl, inc)(5));
var sum = function (a, b, c) { return a + b + c; };
print(sum(1, 2, 3));
function countArgs() { return arguments.length; }
print(countArgs(), countArgs(1, 2, 3));
function firstArg() { return arguments[0]; }
print(firstArg('only'));
