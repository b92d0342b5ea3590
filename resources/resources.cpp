// Anchor for the embedded resource sets; the sets themselves are object libraries
// that qt_add_resources links into every program using quillet_resources.
namespace quillet::resources {
int anchor() { return 0; }
}
