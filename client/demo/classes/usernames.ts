// Devanagari letters written in Latin letters the way Maharashtrian names usually are, enough to
// turn a name from the school's register into a user name a student can type.
const CONSONANTS: Record<string, string> = {
  क: "k",
  ख: "kh",
  ग: "g",
  घ: "gh",
  ङ: "n",
  च: "ch",
  छ: "chh",
  ज: "j",
  झ: "jh",
  ञ: "n",
  ट: "t",
  ठ: "th",
  ड: "d",
  ढ: "dh",
  ण: "n",
  त: "t",
  थ: "th",
  द: "d",
  ध: "dh",
  न: "n",
  प: "p",
  फ: "ph",
  ब: "b",
  भ: "bh",
  म: "m",
  य: "y",
  र: "r",
  ल: "l",
  ळ: "l",
  व: "v",
  श: "sh",
  ष: "sh",
  स: "s",
  ह: "h",
};

const VOWEL_SIGNS: Record<string, string> = {
  "ा": "a",
  "ि": "i",
  "ी": "i",
  "ु": "u",
  "ू": "u",
  "ृ": "ru",
  "े": "e",
  "ै": "ai",
  "ो": "o",
  "ौ": "au",
  "ॅ": "e",
  "ॉ": "o",
};

const VOWELS: Record<string, string> = {
  अ: "a",
  आ: "a",
  इ: "i",
  ई: "i",
  उ: "u",
  ऊ: "u",
  ऋ: "ru",
  ए: "e",
  ऐ: "ai",
  ओ: "o",
  औ: "au",
  ऍ: "e",
  ऑ: "o",
};

const VIRAMA = "्";
const NASALS = new Set(["ं", "ँ"]);

function transliterate(word: string): string {
  let out = "";
  let pending: string | null = null;
  // A consonant carries the vowel "a" unless a sign or virama follows; at a word's end it does not.
  const flush = (vowel: string) => {
    if (pending !== null) out += pending + vowel;
    pending = null;
  };
  for (const char of word) {
    if (char in CONSONANTS) {
      flush("a");
      pending = CONSONANTS[char]!;
    } else if (char in VOWEL_SIGNS) {
      flush(VOWEL_SIGNS[char]!);
    } else if (char === VIRAMA) {
      flush("");
    } else if (NASALS.has(char)) {
      flush("a");
      out += "n";
    } else if (char === "ः") {
      flush("a");
      out += "h";
    } else if (char in VOWELS) {
      flush("a");
      out += VOWELS[char]!;
    } else if (/[a-z0-9]/.test(char)) {
      flush("");
      out += char;
    }
  }
  flush("");
  return out;
}

function isWordChar(char: string): boolean {
  return /[a-z0-9]/.test(char) || (char >= "\u0900" && char <= "\u097f");
}

/**
 * The user name a name asks for: its first and last words, in lower-case Latin letters, joined by
 * a dot; null when the name holds no letter or digit to build one from.
 */
export function usernameBase(displayName: string): string | null {
  const words = displayName
    .normalize("NFKD")
    .replace(/[\u0300-\u036f]/g, "")
    .toLowerCase()
    // D'Souza is one word.
    .replace(/['’]/g, "")
    .split("")
    .map((char) => (isWordChar(char) ? char : " "))
    .join("")
    .split(" ")
    .map(transliterate)
    .filter((word) => word !== "");
  if (words.length === 0) return null;
  const picked = words.length === 1 ? words : [words[0]!, words[words.length - 1]!];
  return picked.join(".").slice(0, 30);
}

/** The base name, or the base with the first free number after it. */
export function freeUsername(base: string, taken: (name: string) => boolean): string | null {
  if (!taken(base)) return base;
  for (let n = 2; n < 1000; n += 1) {
    if (!taken(`${base}${n}`)) return `${base}${n}`;
  }
  return null;
}
