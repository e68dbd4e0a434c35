function init() {
    for (var i = 0; i < 17; ++i)
        Threads.setColumns2("Table " + i, "Value");
}
