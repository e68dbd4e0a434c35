// Recursive functions: fib, factorial, Ackermann, Hanoi, mutual recursion.
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
print(fib(0), fib(1), fib(10), fib(20));
function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); }
print(fact(5), fact(10), fact(15));
function ack(m, n) {
    if (m == 0) return n + 1;
    if (n == 0) return ack(m - 1, 1);
    return ack(m - 1, ack(m, n - 1));
}
print(ack(2, 3), ack(3, 3));
var moves = 0;
function hanoi(n, from, to, via) {
    if (n == 0) return;
    hanoi(n - 1, from, via, to);
    moves++;
    hanoi(n - 1, via, to, from);
}
hanoi(10, 'a', 'c', 'b');
print(moves);
function isEven(n) { return n == 0 ? true : isOdd(n - 1); }
function isOdd(n) { return n == 0 ? false : isEven(n - 1); }
print(isEven(10), isOdd(7), isEven(7));
function gcd(a, b) { return b == 0 ? a : gcd(b, a % b); }
print(gcd(1071, 462), gcd(17, 5));
function power(b, e) { if (e == 0) return 1; var h = power(b, e >> 1); return e & 1 ? h * h * b : h * h; }
print(power(2, 30), power(3, 13));
function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1); }
print(depth(1000));
