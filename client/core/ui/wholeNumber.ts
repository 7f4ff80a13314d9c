/**
 * A typed whole number, or null when the text is not one: trimmed, base 10, printing back exactly
 * as typed (so "05", "+5", "2.5" and "1e2" are refused) and within min..max inclusive.
 */
export function parseWholeNumber(text: string, min: number, max: number): number | null {
  const trimmed = text.trim();
  if (!/^-?\d+$/.test(trimmed)) return null;
  const value = Number.parseInt(trimmed, 10);
  if (!Number.isSafeInteger(value) || String(value) !== trimmed) return null;
  return value >= min && value <= max ? value : null;
}
