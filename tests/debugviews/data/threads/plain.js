// No init: the window gives the columns Id, Priority and State.
Threads.add("1", "5", "runnable", 1);
Threads.add("2", "3", "wait", [0x11, 0x22, 0x20000e00, 0x08000200]);
Threads.add("3", "1", "done", 0);

function getregs(n) {
    return [n, 0, 0x20000d00, 0x08000300];
}
