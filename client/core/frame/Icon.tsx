// Line icons drawn on a 24-unit grid; decorative, so hidden from assistive technology.
const PATHS: Readonly<Record<string, string>> = {
  home: "M3 11l9-7 9 7M5 10v10h5v-6h4v6h5V10",
  people:
    "M9 11a4 4 0 100-8 4 4 0 000 8zM2 21c0-4 3-6 7-6s7 2 7 6M17 11a3 3 0 100-6M19 15c2 1 3 3 3 6",
  classes: "M3 5h18v12H3zM8 21h8M12 17v4",
  roster: "M6 3h12v18H6zM9 8h6M9 12h6M9 16h4",
  years: "M4 5h16v16H4zM4 10h16M9 3v4M15 3v4",
  consent: "M12 3l8 4v5c0 5-3.5 8-8 9-4.5-1-8-4-8-9V7zM8.5 12l2.5 2.5 4.5-5",
  privacy: "M6 11h12v10H6zM8 11V7a4 4 0 018 0v4",
  assessments: "M9 4h6v3H9zM6 5H4v16h16V5h-2M8 12l2 2 4-4M8 17h8",
  reports: "M4 20V10M10 20V4M16 20v-7M22 20H2",
  announce: "M3 10v4h4l7 5V5L7 10zM17 9a4 4 0 010 6",
  gallery: "M3 5h18v14H3zM10 9v6l5-3z",
  schoolProfile: "M3 21h18M5 21V9l7-5 7 5v12M10 21v-5h4v5",
  schoolSettings: "M4 6h10M18 6h2M4 12h4M12 12h8M4 18h12M20 18h0M16 4v4M10 10v4M18 16v4",
  notifications: "M6 16V11a6 6 0 0112 0v5l2 2H4zM10 21h4",
  settings:
    "M12 15a3 3 0 100-6 3 3 0 000 6zM19 12l2-1-1-3-2 .5-1.5-1.5.5-2-3-1-1 2h-2l-1-2-3 1 .5 2L6 9.5 4 9l-1 3 2 1v2l-2 1 1 3 2-.5 1.5 1.5-.5 2 3 1 1-2h2l1 2 3-1-.5-2 1.5-1.5 2 .5 1-3-2-1z",
  tests: "M7 3h10v18H7zM10 8h4M10 12h4M10 16h2",
  questions: "M9 9a3 3 0 115 2c-1 1-2 1.5-2 3M12 18h0M12 21a9 9 0 100-18 9 9 0 000 18z",
  papers: "M6 3h9l4 4v14H6zM14 3v5h5M9 13h7M9 17h7",
  practicals: "M9 3h6M10 3v6l-5 10h14L14 9V3M8 15h8",
  library: "M4 4h4v16H4zM10 4h4v16h-4zM16 5l3-1 3 15-3 1z",
  heatmap:
    "M3 3h5v5H3zM10 3h5v5h-5zM17 3h4v5h-4zM3 10h5v5H3zM10 10h5v5h-5zM17 10h4v5h-4zM3 17h5v4H3zM10 17h5v4h-5z",
  practice: "M4 20l4-1L19 8l-3-3L5 16zM14 7l3 3",
  results: "M3 17l6-6 4 4 8-8M15 7h6v6",
  journal: "M5 3h13v18H5zM9 3v18M12 8h4M12 12h4",
  videos: "M3 6h13v12H3zM16 10l5-3v10l-5-3z",
  bookmarks: "M6 3h12v18l-6-4-6 4z",
  language: "M4 5h10M9 3v2M6 5c1 4 4 7 8 9M12 5c-1 4-4 7-8 9M13 21l4-9 4 9M14.5 18h5",
  shortcuts: "M2 6h20v12H2zM6 10h0M10 10h0M14 10h0M18 10h0M7 14h10",
  help: "M12 21a9 9 0 100-18 9 9 0 000 18zM9.5 9a2.5 2.5 0 114 2c-1 .7-1.5 1.2-1.5 2.5M12 17h0",
  whatsNew: "M12 3l2 6 6 2-6 2-2 6-2-6-6-2 6-2z",
  switchSchool: "M4 8h14l-4-4M20 16H6l4 4",
  signOut: "M10 4H4v16h6M14 8l4 4-4 4M8 12h10",
  search: "M10 17a7 7 0 100-14 7 7 0 000 14zM15 15l6 6",
  user: "M12 12a4 4 0 100-8 4 4 0 000 8zM4 21c0-4 4-6 8-6s8 2 8 6",
  theme: "M12 3a9 9 0 100 18V3z M12 21a9 9 0 000-18",
  rail: "M4 4h16v16H4zM9 4v16",
  chevron: "M9 6l6 6-6 6",
  mark: "M4 5l8 14 8-14M9 5h6",
};

export function Icon({ name, size = 18 }: { name: string; size?: number }) {
  const path = PATHS[name] ?? PATHS.chevron;
  return (
    <svg
      className="vx-frame-icon"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.75}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={path} />
    </svg>
  );
}
