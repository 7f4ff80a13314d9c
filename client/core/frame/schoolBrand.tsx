import { createContext, useCallback, useContext, useEffect, useRef, useState } from "react";
import type { ReactNode } from "react";
import { mayLoadImage } from "../ui/imageAddresses";
import { ProductMark } from "../ui/ProductMark";
import { useLoadedImage } from "../ui/useLoadedImage";
import { useI18n } from "../i18n/I18nProvider";
import type { SchoolProfile } from "../service";
import { initialsOf, logoRefreshDelay } from "./brand";
import type { FrameDeps } from "./deps";
import type { Member } from "./member";

export interface SchoolBrandValue {
  displayName: string;
  shortName: string | null;
  /** A displayable local address of the logo; null while there is none or it failed. */
  logo: string | null;
}

const BrandContext = createContext<SchoolBrandValue | null>(null);
const ReplaceContext = createContext<(profile: SchoolProfile) => void>(() => undefined);

type ProfileReader = Pick<FrameDeps, "media" | "images" | "now">;

/**
 * Reads the school profile when the frame opens and again before the logo address expires. Until
 * a profile arrives, and whenever a read fails, the member's school name stands in. `replace`
 * puts a profile the school's own screens received in its place, with its own renewal.
 */
function useProfile(
  deps: ProfileReader,
  schoolId: string,
): [SchoolProfile | null, (profile: SchoolProfile) => void] {
  const [profile, setProfile] = useState<SchoolProfile | null>(null);
  const applyRef = useRef<(profile: SchoolProfile) => void>(() => undefined);
  useEffect(() => {
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let revision = -1;
    const apply = (next: SchoolProfile) => {
      // A read that set out before a change must not bring the older profile back.
      if (!live || next.schoolId !== schoolId || next.revision < revision) return;
      revision = next.revision;
      setProfile(next);
      clearTimeout(timer);
      const delay = logoRefreshDelay(next.logo?.expiresAt, deps.now());
      if (delay !== null) timer = setTimeout(readProfile, delay);
    };
    const readProfile = () => {
      deps.media.profile.get(schoolId).then(
        (result) => {
          if (result.ok) apply(result.value);
        },
        () => undefined,
      );
    };
    applyRef.current = apply;
    readProfile();
    return () => {
      live = false;
      applyRef.current = () => undefined;
      clearTimeout(timer);
    };
  }, [deps, schoolId]);
  const replace = useCallback((next: SchoolProfile) => applyRef.current(next), []);
  return [profile, replace];
}

/** A displayable local address for a logo, released when it is no longer shown. */
export function useLogo(deps: Pick<FrameDeps, "images">, url: string | null): string | null {
  return useLoadedImage(deps.images, url, mayLoadImage)?.src ?? null;
}

export function SchoolBrandProvider({
  deps,
  member,
  children,
}: {
  deps: ProfileReader & Pick<FrameDeps, "images">;
  member: Member;
  children?: ReactNode;
}) {
  const [profile, replace] = useProfile(deps, member.schoolId);
  const shown = profile !== null && profile.schoolId === member.schoolId ? profile : null;
  const logo = useLogo(deps, shown?.logo && !shown.logoHidden ? shown.logo.url : null);
  const value: SchoolBrandValue = shown
    ? { displayName: shown.displayName || member.schoolName, shortName: shown.shortName, logo }
    : { displayName: member.schoolName, shortName: null, logo: null };
  return (
    <ReplaceContext.Provider value={replace}>
      <BrandContext.Provider value={value}>{children}</BrandContext.Provider>
    </ReplaceContext.Provider>
  );
}

/** Puts a changed school profile into the brand everywhere in the frame at once. */
export function useReplaceSchoolProfile(): (profile: SchoolProfile) => void {
  return useContext(ReplaceContext);
}

export function useSchoolBrand(): SchoolBrandValue | null {
  return useContext(BrandContext);
}

export type BrandForm = "compact" | "header" | "print";

const SIZE: Record<BrandForm, number> = { compact: 24, header: 32, print: 40 };

/** The school's logo (or its initials) and name, in one of three sizes. */
export function SchoolBrand({ form = "compact" }: { form?: BrandForm }) {
  const brand = useSchoolBrand();
  const { t } = useI18n();
  const [failed, setFailed] = useState<string | null>(null);
  if (!brand) return null;
  const size = SIZE[form];
  const label = form === "print" ? brand.displayName : brand.shortName || brand.displayName;
  const alt = t("desktop.brand.logoAlt", { school: brand.displayName });
  const showLogo = brand.logo !== null && failed !== brand.logo;
  return (
    <span className={`vx-school-brand vx-school-brand--${form}`}>
      {showLogo ? (
        <img
          className="vx-school-brand__logo"
          src={brand.logo ?? undefined}
          alt={alt}
          width={size}
          height={size}
          onError={() => setFailed(brand.logo)}
        />
      ) : (
        <span
          className="vx-school-brand__initials"
          role="img"
          aria-label={alt}
          data-testid="school-initials"
          data-size={size}
        >
          {initialsOf(brand.displayName)}
        </span>
      )}
      <span className="vx-school-brand__name">{label}</span>
    </span>
  );
}

/** Product mark, name and school brand for printable and summary screens inside the frame. */
export function BrandHeader({ form = "print" }: { form?: BrandForm }) {
  const brand = useSchoolBrand();
  const { t } = useI18n();
  if (!brand) return null;
  return (
    <div className="vx-brand-header" data-testid="brand-header">
      <span className="vx-brand-header__product">
        <ProductMark size={form === "print" ? 32 : 24} />
        <span>{t("app.name")}</span>
      </span>
      <span className="vx-brand-header__divider" aria-hidden="true" />
      <SchoolBrand form={form} />
    </div>
  );
}
