// Runs an Entry's pointer-to-member method on a Benchmark, passing a local zeroed state.
struct Benchmark;

struct Entry {
  const char* name;
  void (Benchmark::*method)(int* state);
};

void run(Benchmark* b, Entry* e)
{
  int s = 0;
  (b->*(e->method))(&s);
}
