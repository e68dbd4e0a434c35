Threads.add("1", "5", "runnable", 1);
while (true) {
}
