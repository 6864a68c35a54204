import { MONTH } from "./constants";

export function month(m) { return m.get(MONTH); }
