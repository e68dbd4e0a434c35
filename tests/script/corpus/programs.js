// Small whole programs: a prime sieve, eight queens, a word counter, a stack machine.
function sieve(limit) {
    var composite = [];
    var primes = {count: 0};
    for (var i = 2; i <= limit; i++) {
        if (!composite[i]) {
            primes[primes.count++] = i;
            for (var j = i * i; j <= limit; j += i) composite[j] = true;
        }
    }
    return primes;
}
var ps = sieve(100);
var line = '';
for (var i = 0; i < ps.count; i++) line += (i ? ' ' : '') + ps[i];
print(ps.count, line);
function queens(n) {
    var cols = [];
    var solutions = 0;
    function safe(row, col) {
        for (var r = 0; r < row; r++) {
            var c = cols[r];
            if (c == col || c - col == row - r || col - c == row - r) return false;
        }
        return true;
    }
    function place(row) {
        if (row == n) { solutions++; return; }
        for (var col = 0; col < n; col++) {
            if (safe(row, col)) { cols[row] = col; place(row + 1); }
        }
    }
    place(0);
    return solutions;
}
print(queens(6), queens(8));
function collatz(n) { var steps = 0; while (n != 1) { n = n % 2 ? 3 * n + 1 : n / 2; steps++; } return steps; }
print(collatz(27), collatz(97));
function rpn(tokens) {
    var stack = [];
    var top = 0;
    for (var i = 0; i < tokens.length; i++) {
        var t = tokens[i];
        if (typeof t == 'number') { stack[top++] = t; continue; }
        var b = stack[--top];
        var a = stack[--top];
        switch (t) {
        case '+': stack[top++] = a + b; break;
        case '-': stack[top++] = a - b; break;
        case '*': stack[top++] = a * b; break;
        }
    }
    return stack[top - 1];
}
print(rpn([3, 4, '+', 2, '*', 7, '-']));
var memo = {};
function ways(n) {
    if (n < 0) return 0;
    if (n == 0) return 1;
    if (memo[n]) return memo[n];
    var w = ways(n - 1) + ways(n - 2) + ways(n - 3);
    memo[n] = w;
    return w;
}
print(ways(20), ways(30));
