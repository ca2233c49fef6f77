// LocalRegistry: named variables held as text, with typed access and change
// listeners.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/DelegateList.h"
#include "core/FastDelegate.h"
#include "core/Service.h"
#include "core/String.h"

class IIOStream;

class LocalRegistry : public Vek::Service::Service {
 public:
  enum LocalRegistryEvent : int {
    VariableAdded = 0,
    VariableChanged = 1,  // also when the text stayed the same
    VariableRemoved = 2,
  };
  using Listener = fastdelegate::FastDelegate2<LocalRegistryEvent, const Vek::string&, void>;
  using VariableMap = std::map<Vek::string, Vek::string>;
  using const_iterator = VariableMap::const_iterator;

  // A named handle on one variable of a store. Conversions read the text at
  // every use; the copy a postfix ++ or -- answers holds the text from before.
  class Variable {
   public:
    // Sets the variable to the initial text (the listeners are told).
    Variable(LocalRegistry* registry, const Vek::string& name, const Vek::string& initial);

    operator Vek::string() const;
    operator int() const;    // the leading integer of the text
    operator float() const;  // the leading real number of the text

    Variable& operator=(int value);    // stored as "%d"
    Variable& operator=(float value);  // stored as "%f"
    Variable& operator=(const Vek::string& value);

    // Integer arithmetic wraps in 32 bits; a division by 0 or INT_MIN / -1
    // leaves the variable as it is.
    Variable& operator+=(int value);
    Variable& operator-=(int value);
    Variable& operator*=(int value);
    Variable& operator/=(int value);
    Variable& operator+=(float value);
    Variable& operator-=(float value);
    Variable& operator*=(float value);
    Variable& operator/=(float value);
    Variable& operator+=(const Vek::string& value);  // appends

    Variable& operator++();
    Variable& operator--();
    Variable operator++(int);
    Variable operator--(int);

   private:
    Vek::string Text() const;
    void StoreInt(int value);
    void StoreFloat(float value);

    Vek::string name_;
    LocalRegistry* registry_;
    bool held_ = false;
    Vek::string heldText_;
  };

  LocalRegistry() = default;
  ~LocalRegistry() override = default;

  // Reading: a missing name gives "", 0 or false.
  Vek::string GetVar(const Vek::string& name) const;
  std::int32_t GetVarI(const Vek::string& name) const;
  std::uint32_t GetVarU(const Vek::string& name) const;
  std::int64_t GetVarI64(const Vek::string& name) const;
  float GetVarF(const Vek::string& name) const;
  bool HasVar(const Vek::string& name) const;
  bool IsEmpty() const;

  // The variables in name order, read-only.
  const_iterator begin() const { return variables_.begin(); }
  const_iterator end() const { return variables_.end(); }
  const VariableMap& Variables() const { return variables_; }

  // Writing: every writer ends in SetVar and tells the listeners.
  void SetVar(const Vek::string& name, const Vek::string& value);
  void SetVarI(const Vek::string& name, std::int32_t value);
  void SetVarI64(const Vek::string& name, std::int64_t value);
  // Stored through "%1%", which writes the integer part only (2.75 -> "2").
  void SetVarF(const Vek::string& name, float value);
  void SetVarU(const Vek::string& name, std::uint32_t value);
  // A missing variable counts as 0; sums wrap.
  void AddToVarI(const Vek::string& name, std::int32_t delta);
  void AddToVarI64(const Vek::string& name, std::int64_t delta);
  void AddToVarF(const Vek::string& name, float delta);
  void AddToVarU(const Vek::string& name, std::uint32_t delta);

  // Removes the variable, then tells the listeners; a missing name: nothing.
  void DeleteVar(const Vek::string& name);
  // Tells the listeners about every variable, in name order, while all are
  // still present, then removes them. Variables that listeners add meanwhile
  // stay; ones they delete are not told twice.
  void Clear();
  // Copies other's variables in; names held by both take other's text only
  // when overwrite is set. No listener is told.
  void Assign(const LocalRegistry& other, bool overwrite);

  // A delegate equal to one already registered is not added again.
  void AddListener(const Listener& listener);
  void RemoveListener(const Listener& listener);
  // Calls the listeners in the order they were added. Listeners added during
  // the walk wait for the next one; removed ones are not called any more. A
  // listener may destroy the store: the walk, and the writer or reader that
  // started it, end there; false then, and nothing of the store may be
  // touched.
  bool Notify(LocalRegistryEvent event, const Vek::string& name);

  // The store's files: a binary form (any stream), a text form of name=value
  // lines and an XML form whose nesting spells the dotted names. Every reader
  // empties the store first; the file writers answer false when the file
  // cannot be opened or a write came up short.
  bool Load(IIOStream& stream);  // false also for a truncated stream
  bool Load(const Vek::string& file);
  bool Load(const char* file);
  // False when the stream did not take every byte.
  bool Save(IIOStream& stream);
  bool Save(const Vek::string& file);
  bool Save(const char* file);
  bool LoadText(IIOStream& stream);
  bool LoadText(const Vek::string& file);
  bool LoadText(const char* file);
  bool SaveText(const Vek::string& file);
  bool SaveText(const char* file);
  bool LoadXML(const Vek::string& file);
  bool LoadXML(const char* file);
  // Writes nothing (false) when a name holds a part that the XML reader
  // would not give back as an element name.
  bool SaveXML(const Vek::string& file);
  bool SaveXML(const char* file);

 private:
  bool WriteBinary(IIOStream& stream) const;
  // What the writers and Clear do, answering false when a listener destroyed
  // the store meanwhile.
  bool Store(const Vek::string& name, const Vek::string& value);
  bool TellAndClear();

  Vek::DelegateList<Listener> listeners_;
  VariableMap variables_;
};
