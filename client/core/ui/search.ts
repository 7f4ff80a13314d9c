/**
 * Whether a list entry stays under a search: an empty query keeps everything, otherwise the
 * trimmed, lower-cased query must occur in one of the entry's texts.
 */
export function matchesSearch(
  query: string,
  texts: readonly (string | null | undefined)[],
  locale?: string,
): boolean {
  const lower = (value: string) => (locale ? value.toLocaleLowerCase(locale) : value.toLowerCase());
  const needle = lower(query.trim());
  if (needle === "") return true;
  return texts.some((text) => typeof text === "string" && lower(text).includes(needle));
}
