function getregs(n) {
    return [1, 2];
}
Threads.add("1", "5", "runnable", 7);
if (Threads.shown("Never"))
    Threads.add("2", "5", "runnable", 8);
