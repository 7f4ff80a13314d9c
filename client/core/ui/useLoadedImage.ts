import { useEffect, useState } from "react";
import type { ImageLoader } from "../boot/appDeps";

export interface LoadedImage {
  src: string;
  /** For the image element: bytes the loader handed over that do not draw bring the fallback back. */
  onError(): void;
}

/**
 * An image fetched through the image loader, while it can be shown; null before it arrives, when
 * the loader refuses it and once the element fails to draw it, so the caller shows its fallback
 * instead of a broken image. What the loader made is released when the image goes.
 */
export function useLoadedImage(
  images: ImageLoader,
  url: string | null,
  mayLoad: (url: string) => boolean,
  mayShow: (src: string) => boolean = () => true,
): LoadedImage | null {
  const [shown, setShown] = useState<{ url: string; src: string } | null>(null);
  const [broken, setBroken] = useState<string | null>(null);
  const wanted = url !== null && mayLoad(url) ? url : null;

  useEffect(() => {
    if (wanted === null) return;
    let live = true;
    let made: string | null = null;
    images.src(wanted).then(
      (src) => {
        made = src;
        if (live && mayShow(src)) setShown({ url: wanted, src });
        else images.release(src);
      },
      () => undefined,
    );
    return () => {
      live = false;
      if (made !== null) images.release(made);
    };
    // The checks are pure functions of the address; a new closure is no new image.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wanted, images]);

  if (shown === null || shown.url !== wanted || broken === shown.src) return null;
  const src = shown.src;
  return { src, onError: () => setBroken(src) };
}
