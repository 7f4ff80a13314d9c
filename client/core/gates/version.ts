const VERSION_FORM = /^(\d{1,4})\.(\d{1,4})\.(\d{1,4})$/;

type Parts = [number, number, number];

function parse(text: string | null | undefined): Parts | null {
  const match = VERSION_FORM.exec((text ?? "").trim());
  if (!match) return null;
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}

/** Three dot-separated groups of one to four digits. */
export function isVersion(text: string): boolean {
  return parse(text) !== null;
}

/** Negative when a is older, positive when newer; an invalid version loses to a valid one. */
export function compareVersions(a: string | null, b: string | null): number {
  const left = parse(a);
  const right = parse(b);
  if (!left || !right) return (left ? 1 : 0) - (right ? 1 : 0);
  for (let index = 0; index < 3; index += 1) {
    const difference = (left[index] ?? 0) - (right[index] ?? 0);
    if (difference !== 0) return Math.sign(difference);
  }
  return 0;
}

export function isBelowMinimum(own: string, minimum: string | null): boolean {
  if (minimum === null) return false;
  return parse(own) === null || compareVersions(own, minimum) < 0;
}
