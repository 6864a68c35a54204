/*
 * Declares class Options in namespace leveldb, marked with LEVELDB_EXPORT, holding an int size.
 */
namespace leveldb {

class LEVELDB_EXPORT Options {
 public:
  int size;
};

}
