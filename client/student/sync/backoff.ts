export const firstDelayMs = 1000;
export const maxDelayMs = 30000;

// Half the base plus up to another half of jitter: 500-1000 ms after one failure, doubling to
// 15-30 s. The jitter keeps many students who lost the same connection from retrying in step.
export function backoffDelay(failures: number, random: () => number = Math.random): number {
  if (failures <= 0) return 0;
  const base = Math.min(maxDelayMs, firstDelayMs * 2 ** Math.min(failures - 1, 30));
  const r = Math.min(Math.max(random(), 0), 1 - Number.EPSILON);
  return Math.round(base / 2 + (r * base) / 2);
}
