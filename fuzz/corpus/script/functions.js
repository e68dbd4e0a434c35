function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); } var r = fib(10);
var f = new Function("a", "b", "return a * b"); r = f(r, 2);
function rec(n) { return rec(n + 1); } try { rec(0); } catch (e) { r = e.message; }
