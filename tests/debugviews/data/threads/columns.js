function init() {
    Threads.setColumns("Name", "Number", "State");
    Threads.setSortByNumber("Number");
    Threads.setColor("State", "ready", "running", "blocked");
}
Threads.add("idle", "10", "ready", 1);
Threads.add("main", "9", "running", 2);
Threads.add("timer", "100", "blocked", 3);
