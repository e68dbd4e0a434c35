// Keeps the crash reporter's library non-empty until its first classes land.
namespace crashreport_detail { int placeholder = 0; }
