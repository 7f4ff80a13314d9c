// Which image addresses a screen may hand to the image loader, and which of its answers it may show.

const INLINE_IMAGE = /^data:image\/(png|jpeg|webp)[;,]/i;

/** An address over HTTPS that carries no user name or password; null for anything else. */
export function secureUrl(text: string): URL | null {
  try {
    const url = new URL(text);
    return url.protocol === "https:" && url.username === "" && url.password === "" ? url : null;
  } catch {
    return null;
  }
}

/** An inline PNG, JPEG or WebP, or a stored file over HTTPS; the loader decides which storage. */
export function mayLoadImage(text: string): boolean {
  return INLINE_IMAGE.test(text) || secureUrl(text) !== null;
}

/** What the image loader gave back, if an image element may show it. */
export function isDisplayableImage(src: string): boolean {
  return src.startsWith("blob:") || INLINE_IMAGE.test(src);
}
