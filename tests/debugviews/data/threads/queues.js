function init() {
    Threads.setColumns2("Semaphores", "Name", "Count");
}
Threads.add2("Semaphores", "lock", "1");
Threads.add2("Semaphores", "event", "0");
Threads.add("1", "5", "runnable", 1);
