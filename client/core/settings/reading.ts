import type { ReadingPreferences, TextSize } from "../theme";
import { defaultStorage, parseJson, readItem, writeItem } from "../store/webStorage";

export const READING_KEY = "vx.reading.v1";

export const TEXT_SIZES: readonly TextSize[] = [100, 115, 130];

export const DEFAULT_READING: ReadingPreferences = { size: 100, contrast: false };

function isTextSize(value: unknown): value is TextSize {
  return TEXT_SIZES.includes(value as TextSize);
}

/** The stored reading record; anything damaged reads as its default, field by field. */
export function readReading(storage = defaultStorage()): ReadingPreferences {
  const value = parseJson(readItem(storage, READING_KEY));
  if (typeof value !== "object" || value === null) return { ...DEFAULT_READING };
  const record = value as Record<string, unknown>;
  return {
    size: isTextSize(record.size) ? record.size : DEFAULT_READING.size,
    contrast: record.contrast === true,
  };
}

export function writeReading(prefs: ReadingPreferences, storage = defaultStorage()): boolean {
  return writeItem(
    storage,
    READING_KEY,
    JSON.stringify({ size: prefs.size, contrast: prefs.contrast }),
  );
}
