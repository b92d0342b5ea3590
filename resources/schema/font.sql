-- Fonts the font service offers; names compare without case.
create table tblfont (
  fnStyle     integer,
  fsEnName    text not null primary key collate nocase check (length(fsEnName) <= 64),
  fsLocalName text collate nocase check (length(fsLocalName) <= 64)
);
