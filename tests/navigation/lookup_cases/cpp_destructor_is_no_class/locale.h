/*
 * Declares facet, built from a refs count defaulting to zero, with a virtual destructor.
 */
#pragma once

  class facet
  {
  public:
    explicit facet(int refs = 0);
    virtual ~facet();
  private:
    int refs_;
  };
