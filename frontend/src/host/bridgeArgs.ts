// What may cross the bridge as a command's arguments: texts, numbers,
// booleans, null, and arrays and plain objects of them, nested at most
// MAX_ARG_DEPTH deep and holding at most MAX_ARG_UNITS characters in all.
// Anything else is refused before it is sent, so the call fails at once
// instead of never being answered or holding the shell's main thread.
//
// The size bound: a whole-project save of the 3,095,631-character generated
// book with its 1,000 snapshots is one state text of 10,199,941 UTF-16 units
// (28.6 MB as UTF-8); the bound takes a book six times as long, and refuses
// the 100 MB texts that held the shell for tens of seconds.

export const MAX_ARG_DEPTH = 32;
export const MAX_ARG_UNITS = 64 * 1024 * 1024;

const REFUSED = "命令参数无法传给后端：";

/** Why the arguments cannot cross, or null when they can. */
export function bridgeArgsProblem(args: unknown): string | null {
  let units = 0;
  const open = new Set<object>();

  const visit = (value: unknown, depth: number): string | null => {
    switch (typeof value) {
      case "string":
        units += value.length;
        return units > MAX_ARG_UNITS ? `${REFUSED}超过 ${MAX_ARG_UNITS} 个字符的上限` : null;
      case "number":
      case "boolean":
      case "undefined":
        return null;
      case "function":
        return REFUSED + "含有函数";
      case "symbol":
        return REFUSED + "含有 Symbol";
      case "bigint":
        return REFUSED + "含有 BigInt";
    }
    if (value === null) return null;
    const object = value as object;
    if (open.has(object)) return REFUSED + "含有循环引用";
    if (depth >= MAX_ARG_DEPTH) return `${REFUSED}嵌套超过 ${MAX_ARG_DEPTH} 层`;
    open.add(object);
    const members = Array.isArray(object) ? object : Object.entries(object).flat();
    for (const member of members) {
      const problem = visit(member, depth + 1);
      if (problem) return problem;
    }
    open.delete(object);
    return null;
  };

  return visit(args, 0);
}
