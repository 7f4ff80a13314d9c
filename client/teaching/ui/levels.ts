/** Class levels 11 and 12 read as XI and XII in both languages. */
export function levelLabel(level: number): string {
  return level === 12 ? "XII" : level === 11 ? "XI" : String(level);
}
