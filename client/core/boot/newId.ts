/** Integrity-event ids: "lab_" and a random UUID as 32 hexadecimal digits. */
export function newLabEventId(random: Pick<Crypto, "randomUUID"> = globalThis.crypto): string {
  return `lab_${random.randomUUID().replaceAll("-", "")}`;
}
